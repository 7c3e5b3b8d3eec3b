#include "tools/dino/GameWiring.h"

#include <filesystem>

#include "engine/audio/AudioScript.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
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
    if (command == "tap-ui" || command == "expect-ui" || command == "expect-no-ui") {
      if (args.size() != 1) return {true, false, "expected: " + command + " NAME"};
      GameObject* go = GameObject::Find(args[0]);
      bool shown = go && go->activeInHierarchy();
      if (command == "expect-ui") return shown ? ScriptLineResult{true, true, {}} : ScriptLineResult{true, false, "not on screen"};
      if (command == "expect-no-ui") return !shown ? ScriptLineResult{true, true, {}} : ScriptLineResult{true, false, "it is on screen"};
      if (!shown) return {true, false, "no active object named \"" + args[0] + "\""};
      RectTransform* rt = RectTransform::Of(go);
      if (!rt) return {true, false, "\"" + args[0] + "\" is not an interface object"};
      Vector2 p = rt->ScreenCenter();
      Input::State().PointerDown(0, p);
      engine.Step();
      Input::State().PointerUp(0, p);
      engine.Step();
      return {true, true, {}};
    }
    return {};
  });
}
