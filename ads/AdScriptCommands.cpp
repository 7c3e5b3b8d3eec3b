#include "ads/AdScriptCommands.h"

#include <filesystem>

#include "ads/BrelkAdUIManager.h"
#include "engine/core/Log.h"
#include "engine/sdk/ads/AdSdkSystem.h"

using namespace engine;

namespace AdScript {

bool ConfigureStandIns(Engine& engine, const std::string& dataFolder, const std::string& mode) {
  auto& sdk = engine.System<AdSdkSystem>();
  AdSdkSettings settings = sdk.settings();
  bool ok = true;
  if (!dataFolder.empty()) ok = LoadAdSdkSettingsFile((std::filesystem::path(dataFolder) / "ads.json").string(), settings);
  sdk.Configure(settings);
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
  if (sdk.IsPageShowing()) return sdk.PressClose();
  if (auto* house = ShownHouseAd(engine)) {
    house->CloseAd();
    return true;
  }
  return false;
}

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
    if (!sdk.IsRewardGranted()) return false;
    sdk.PressClose();
    return true;
  }
  if (page == Kind::Video || page == Kind::RewardedVideo) {
    if (!sdk.IsCloseButtonVisible()) return false;
    sdk.PressClose();
    return true;
  }
  return true;
}

void SetBackground(Engine& engine, bool background) {
  engine.System<AdSdkSystem>().NotifyAppState(background ? AppState::Background : AppState::Foreground);
}

}  // namespace AdScript
