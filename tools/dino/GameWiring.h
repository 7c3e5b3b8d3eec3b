#pragma once
// What the executable plugs into the engine besides the scenes: the window backend,
// offscreen drawing, and every folder's script commands in one registry.
#include <memory>
#include <string>

#include "tools/dino/DinoOptions.h"

namespace engine {
class Backend;
class Engine;
class ScriptRegistry;
}

// The SDL window; false with the reason when there is no display or no GL.
bool MakeWindowBackend(const DinoOptions& options, std::unique_ptr<engine::Backend>& backend, std::string& why);
// Headless runs draw offscreen only when a picture is wanted (screenshots).
void PrepareHeadlessRendering(engine::Engine& engine, const DinoOptions& options);
// Each folder adds its own commands; a folder with new commands gets one line here.
void RegisterGameScriptCommands(engine::ScriptRegistry& registry);
// Every scene of the game under its name: the start chain and the stages of
// content/scenes, then the scenes each subsystem brings (a later registration replaces a
// stage of the same name).
void RegisterAllScenes(engine::Engine& engine);
