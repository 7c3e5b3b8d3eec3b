#include "ads/AdScriptCommands.h"

#include <filesystem>

#include "ads/BrelkAdUIManager.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptRegistry.h"
#include "engine/sdk/ads/AdSdkSystem.h"

using namespace engine;

namespace AdScript {

bool ConfigureStandIns(Engine& engine, const std::string& dataFolder, const std::string& mode) {
  auto& sdk = engine.System<AdSdkSystem>();
  AdSdkSettings settings = sdk.settings();
  bool ok = true;
  if (!dataFolder.empty()) ok = LoadAdSdkSettingsFile((std::filesystem::path(dataFolder) / "ads.json").string(), settings);
  // Runs with or without a file, and before the mode is set, so that a mode given by the caller is
  // applied over the file's settings.
  sdk.Configure(settings);
  // SetMode stands left of && so the mode is applied even when the file failed; the other way
  // round, a false ok would skip the call.
  if (!mode.empty()) ok = SetMode(engine, mode) && ok;
  return ok;
}

bool SetMode(Engine& engine, const std::string& mode) {
  auto m = ParseAdFillMode(mode);
  if (!m) {
    engine.log().Write(LogLevel::Error, "Unknown ads mode \"" + mode + "\" (fill, nofill, fail-show, slow)");
    return false;
  }
  engine.System<AdSdkSystem>().SetMode(*m);
  return true;
}

namespace {
// A view counts as shown only while its object is active in the hierarchy. The previous view is
// looked at first, so it is the one returned when both are active. Null when there is no manager
// or neither view is active.
BrelkFullscreenAdsUI* ShownHouseAd(Engine&) {
  auto* views = BrelkAdUIManager::Instance.get();
  if (!views) return nullptr;
  for (auto* view : {views->previousFullscreen(), views->currentFullscreen()})
    if (view && view->gameObject()->activeInHierarchy()) return view;
  return nullptr;
}
}  // namespace

bool IsFullScreenAdShowing(Engine& engine) {
  return engine.System<AdSdkSystem>().IsPageShowing() || ShownHouseAd(engine) != nullptr;
}

bool CloseAd(Engine& engine) {
  auto& sdk = engine.System<AdSdkSystem>();
  // The page's answer is final: when its close button cannot be pressed, a house ad that is also
  // up is left alone.
  if (sdk.IsPageShowing()) return sdk.PressClose();
  if (auto* house = ShownHouseAd(engine)) {
    house->CloseAd();
    return true;
  }
  return false;
}

// Differs from CloseAd only for a network page, which is dismissed rather than closed by its
// button. A house ad is closed the same way by both.
bool DismissAds(Engine& engine) {
  auto& sdk = engine.System<AdSdkSystem>();
  if (sdk.IsPageShowing()) return sdk.Dismiss();
  if (auto* house = ShownHouseAd(engine)) {
    house->CloseAd();
    return true;
  }
  return false;
}

bool SkipAd(Engine& engine) { return engine.System<AdSdkSystem>().PressSkip(); }

bool WatchAdStep(Engine& engine) {
  auto& sdk = engine.System<AdSdkSystem>();
  using Kind = AdSdkSystem::PageKind;
  Kind page = sdk.CurrentPage();
  if (page == Kind::Rewarded) {
    // A rewarded page waits for the reward itself, while the video kinds below wait for their
    // close button to appear.
    if (!sdk.IsRewardGranted()) return false;
    sdk.PressClose();
    return true;
  }
  if (page == Kind::Video || page == Kind::RewardedVideo) {
    if (!sdk.IsCloseButtonVisible()) return false;
    sdk.PressClose();
    return true;
  }
  // No page, or a page of another kind, leaves nothing to wait for; such a page stays open.
  return true;
}

// Does nothing when the app is already in the asked state: with background true and isFocused
// already false, the test is false == false and no second pause is sent.
void SetBackground(Engine& engine, bool background) {
  // As the platform does: focus goes and every behaviour hears the pause (the colouring
  // book saves); the ad network sees the focus change at the next frame, as in a window.
  if (engine.application().isFocused == !background) return;
  engine.application().isFocused = !background;
  engine.SetApplicationPaused(background);
}

}  // namespace AdScript

namespace AdScript {

void RegisterScriptCommands(ScriptRegistry& registry) {
  registry.Add({"ads", "fill|nofill|fail-show|slow", "how the test advertisements fill from now",
                ScriptArgs::Exactly(1), [](Engine& engine, const ScriptWords& args) {
                  // Reading args[0] relies on ScriptArgs::Exactly(1) above.
                  return SetMode(engine, args[0]) ? ScriptResult::Ok() : ScriptResult::BadArgs("unknown mode " + args[0]);
                }});
  registry.Add({"expect-ad", "", "a full-screen advertisement is up", ScriptArgs::None(),
                [](Engine& engine, const ScriptWords&) {
                  // Checks the current moment only; it does not wait for an advertisement to
                  // appear.
                  return ScriptResult::Check(IsFullScreenAdShowing(engine), "no full-screen advertisement is up");
                }});
  registry.Add({"expect-no-ad", "", "no full-screen advertisement is up", ScriptArgs::None(),
                [](Engine& engine, const ScriptWords&) {
                  return ScriptResult::Check(!IsFullScreenAdShowing(engine), "a full-screen advertisement is up");
                }});
  registry.Add({"close-ad", "", "press the close button of the advertisement on screen", ScriptArgs::None(),
                [](Engine& engine, const ScriptWords&) {
                  return ScriptResult::Check(CloseAd(engine), "no close button is shown");
                }});
  registry.Add({"skip-ad", "", "press a video's skip button", ScriptArgs::None(), [](Engine& engine, const ScriptWords&) {
                  return ScriptResult::Check(SkipAd(engine), "no skip button is shown");
                }});
  registry.Add({"watch-ad", "", "watch a rewarded advertisement or video to its end, then close it",
                ScriptArgs::None(), [](Engine& engine, const ScriptWords&) {
                  // A rewarded ad or video runs for some seconds; give it at most a minute.
                  for (int frame = 0; frame < 60 * 60; ++frame) {
                    // Tried before the first frame is stepped, so with nothing to watch the
                    // command succeeds at once. The limit counts frames: 60 * 60 = 3600, which is
                    // a minute at 60 frames a second.
                    if (WatchAdStep(engine)) return ScriptResult::Ok();
                    engine.Step();
                  }
                  return ScriptResult::Expectation("the advertisement did not end within a minute");
                }});
  registry.Add({"dismiss-ads", "", "close whatever full-screen advertisement is up", ScriptArgs::None(),
                [](Engine& engine, const ScriptWords&) {
                  return ScriptResult::Check(DismissAds(engine), "no advertisement is up");
                }});
  // A player closes whatever comes up; a script that runs with and without fill says so.
  registry.Add({"close-any-ad", "", "close the full-screen advertisement if one is up, else nothing",
                ScriptArgs::None(), [](Engine& engine, const ScriptWords&) {
                  // The result of DismissAds is dropped, so this command passes either way, while
                  // dismiss-ads fails when nothing is up.
                  if (IsFullScreenAdShowing(engine)) DismissAds(engine);
                  return ScriptResult::Ok();
                }});
  // One loop registers both commands. Each handler captures its flag by value, because the loop
  // variable is gone by the time a script runs the command.
  for (bool background : {true, false})
    registry.Add({background ? "background" : "foreground", "",
                  background ? "the app loses focus" : "the app regains focus", ScriptArgs::None(),
                  [background](Engine& engine, const ScriptWords&) {
                    SetBackground(engine, background);
                    // Steps one frame so the ad network notices the focus change before the
                    // script's next command.
                    engine.Step();
                    return ScriptResult::Ok();
                  }});
}

}  // namespace AdScript
