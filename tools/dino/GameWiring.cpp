#include "tools/dino/GameWiring.h"

#include <filesystem>

#include "ads/AdScriptCommands.h"
#include "content/talking/TalkingScriptCommands.h"
#include "content/minigames_colouring/ColouringScenes.h"
#include "content/minigames_falling/FallingGameScene.h"
#include "content/minigames_menu/MiniGameMenuScene.h"
#include "content/minigames_physicsball/PhysicsBallScenes.h"
#include "content/scenes/GameScenes.h"
#include "content/talking/OutDoorScene.h"
#include "engine/audio/AudioScript.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tools/dino/ScriptRunner.h"

using namespace engine;

bool MakeWindowBackend(const DinoOptions& options, std::unique_ptr<Backend>& backend, std::string& why) {
  if (!DisplayAvailable(&why)) return false;
  SdlBackendSettings settings;
  settings.title = "Dino Talk";
  settings.width = options.width;
  settings.height = options.height;
  settings.fullscreen = options.fullscreen;
  auto sdl = SdlBackend::Create(settings, &why);
  if (!sdl) return false;
  backend = std::move(sdl);
  return true;
}

void PrepareHeadlessRendering(Engine& engine, const DinoOptions& options) {
  if (options.screenshot.empty()) return;
  RenderSystem& render = engine.System<RenderSystem>();
  if (!render.hasContext()) render.EnableOffscreen(options.width, options.height);
  // Software GL is slow: draw only the frames a picture is taken of.
  render.SetDrawOnDemand(true);
}

bool WriteScreenshot(Engine& engine, const std::string& path, std::string* error) {
  RenderSystem& render = engine.System<RenderSystem>();
  if (!render.hasContext() && engine.backend().IsHeadless()) render.SetDrawOnDemand(true);
  if (!render.hasContext() && !render.EnableOffscreen(engine.screen().width, engine.screen().height)) {
    if (error) *error = "no way to draw here (no GL context could be made)";
    return false;
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  render.CaptureScreenshot(path);
  engine.Step();
  if (!std::filesystem::exists(path)) {
    if (error) *error = "the renderer did not write " + path + " (see dino.log)";
    return false;
  }
  return true;
}

void AddGameScriptCommands(ScriptRunner& runner) {
  runner.AddHandler(outdoor::RunTalkingScriptCommand);  // tap-object NAME
  runner.AddHandler([](Engine& engine, const std::string& command, const std::vector<std::string>& args) {
    std::string line = command;
    for (auto& a : args) line += " \"" + a + "\"";
    AudioScriptResult r = RunAudioScriptCommand(engine, line);
    return ScriptLineResult{r.handled, r.ok, r.message};
  });
  runner.AddHandler([](Engine& engine, const std::string& command,
                       const std::vector<std::string>& args) -> ScriptLineResult {
    if (command == "screenshot") {
      if (args.size() != 1) return {true, false, "expected: screenshot FILE.png"};
      std::string error;
      if (!WriteScreenshot(engine, args[0], &error)) return {true, false, error};
      return {true, true, {}};
    }
    // A tap on the middle of an interface object, found by its name or path.
    if (command == "tap-ui" || command == "expect-active" || command == "expect-inactive") {
      if (args.size() != 1) return {true, false, "expected: " + command + " NAME"};
      GameObject* go = GameObject::Find(args[0]);
      bool shown = go && go->activeInHierarchy();
      if (command == "expect-active")
        return shown ? ScriptLineResult{true, true, {}}
                     : ScriptLineResult{true, false, go ? "it is inactive" : "no object has that name"};
      if (command == "expect-inactive")
        return !shown ? ScriptLineResult{true, true, {}} : ScriptLineResult{true, false, "it is active"};
      if (!shown) return {true, false, "no active object named \"" + args[0] + "\""};
      RectTransform* rt = go->GetComponent<RectTransform>();
      if (!rt) return {true, false, "\"" + args[0] + "\" is not an interface object"};
      Engine::Get().System<UiSystem>().Layout();
      Vector2 p = rt->ScreenCenter();
      Input::State().PointerDown(0, p);
      engine.Step();
      Input::State().PointerUp(0, p);
      engine.Step();
      return {true, true, {}};
    }
    return {};
  });
  // The player's hand on advertisements, and the stand-ins' fill.
  runner.AddHandler([](Engine& engine, const std::string& command,
                       const std::vector<std::string>& args) -> ScriptLineResult {
    auto noArgs = [&](bool ok, const char* why) -> ScriptLineResult {
      if (!args.empty()) return {true, false, "expected: " + command};
      return ok ? ScriptLineResult{true, true, {}} : ScriptLineResult{true, false, why};
    };
    if (command == "ads") {
      if (args.size() != 1) return {true, false, "expected: ads fill|nofill|fail-show|slow"};
      return AdScript::SetMode(engine, args[0]) ? ScriptLineResult{true, true, {}}
                                                : ScriptLineResult{true, false, "unknown mode " + args[0]};
    }
    if (command == "close-ad") return noArgs(AdScript::CloseAd(engine), "no close button is shown");
    if (command == "dismiss-ads") return noArgs(AdScript::DismissAds(engine), "no advertisement is up");
    if (command == "skip-ad") return noArgs(AdScript::SkipAd(engine), "no skip button is shown");
    if (command == "watch-ad") {
      if (!args.empty()) return {true, false, "expected: watch-ad"};
      // A rewarded ad or video runs for some seconds; give it at most a minute.
      for (int frame = 0; frame < 60 * 60; ++frame) {
        if (AdScript::WatchAdStep(engine)) return {true, true, {}};
        engine.Step();
      }
      return {true, false, "the advertisement did not end within a minute"};
    }
    if (command == "background" || command == "foreground") {
      if (!args.empty()) return {true, false, "expected: " + command};
      AdScript::SetBackground(engine, command == "background");
      engine.Step();
      return {true, true, {}};
    }
    if (command == "expect-ad" || command == "expect-no-ad") {
      bool up = AdScript::IsFullScreenAdShowing(engine);
      if (command == "expect-ad") return noArgs(up, "no full-screen advertisement is up");
      return noArgs(!up, "a full-screen advertisement is up");
    }
    return {};
  });
}

void RegisterAllScenes(Engine& engine) {
  RegisterGameScenes(engine);
  outdoor::RegisterOutDoorScene(engine);
  RegisterMiniGameMenuScenes(engine);
  RegisterFallingGameScenes(engine);
  RegisterColouringScenes(engine);
  RegisterPhysicsBallScenes(engine);
}
