/*
 * Writes a picture of the running game by queuing a screenshot, stepping the engine once and
 * checking that the file appeared. The script commands registered here wrap that and a check of
 * the keep-awake setting, turning failures into script results.
 */
#include "engine/render/RenderScript.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/script/ScriptRegistry.h"

namespace engine {

bool WriteScreenshot(Engine& engine, const std::string& path, std::string* error) {
  RenderSystem& render = engine.System<RenderSystem>();
  // Set before a context exists, so a headless run draws only the frames something asks for.
  if (!render.hasContext() && engine.backend().IsHeadless()) render.SetDrawOnDemand(true);
  if (!render.hasContext() && !render.EnableOffscreen(engine.screen().width, engine.screen().height)) {
    if (error) *error = "no way to draw here (no GL context could be made)";
    return false;
  }
  std::error_code ec;
  // An old file would pass the check below even if nothing was written; a missing one is no error,
  // so ec is not read.
  std::filesystem::remove(path, ec);
  render.CaptureScreenshot(path);
  engine.Step();
  if (!std::filesystem::exists(path)) {
    if (error) *error = "the renderer did not write " + path + " (see dino.log)";
    return false;
  }
  return true;
}

void RegisterRenderScriptCommands(ScriptRegistry& registry) {
  registry.Add({"expect-screen-awake", "", "the game keeps the screen from sleeping", ScriptArgs::None(),
                [](Engine& engine, const ScriptWords&) {
                  return ScriptResult::Check(engine.application().keepScreenOn, "the screen may sleep");
                }});
  registry.Add({"screenshot", "FILE.png", "draw a frame and write it as PNG", ScriptArgs::Exactly(1),
                [](Engine& engine, const ScriptWords& args) {
                  std::string error;
                  if (!WriteScreenshot(engine, args[0], &error)) return ScriptResult::GameError(error);
                  return ScriptResult::Ok();
                }});
}

}  // namespace engine
