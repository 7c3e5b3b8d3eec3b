/*
 * Connects the engine to the parts the executable supplies: a window backend, an offscreen drawing
 * context, the script commands and the scenes. The functions share no state and don't call one
 * another. Each works on the backend slot, engine or registry that its caller passes in.
 */
#include "tools/dino/GameWiring.h"

#include "ads/AdScriptCommands.h"
#include "app/AppScriptCommands.h"
#include "content/talking/TalkingScriptCommands.h"
#include "content/creature/CreatureContent.h"
#include "creature/CreatureScriptCommands.h"
#include "content/minigames_colouring/ColouringScenes.h"
#include "content/minigames_falling/FallingGameScene.h"
#include "content/minigames_menu/MiniGameMenuScene.h"
#include "content/minigames_physicsball/PhysicsBallScenes.h"
#include "content/scenes/GameScenes.h"
#include "content/talking/OutDoorScene.h"
#include "content/walkscene/WalkSceneIsland.h"
#include "island/IslandScriptCommands.h"
#include "engine/audio/AudioScript.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/platform/PrefsScript.h"
#include "engine/render/RenderScript.h"
#include "engine/render/RenderSystem.h"
#include "engine/script/ScriptRegistry.h"
#include "engine/sdk/analytics/AnalyticsScript.h"
#include "engine/ui/UiScript.h"

using namespace engine;

bool MakeWindowBackend(const DinoOptions& options, std::unique_ptr<Backend>& backend, std::string& why) {
  // The display is checked before SDL setup is tried. backend is assigned only after both steps
  // succeed, so a false result leaves the caller's pointer as it was.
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
  // A context that already exists is kept, whatever its size. The width and height options count
  // only when a new offscreen one is made.
  if (!render.hasContext()) render.EnableOffscreen(options.width, options.height);
  // Software GL is slow: draw only the frames a picture is taken of.
  render.SetDrawOnDemand(true);
}

void RegisterGameScriptCommands(ScriptRegistry& registry) {
  RegisterCoreScriptCommands(registry);
  RegisterInputScriptCommands(registry);
  RegisterUiScriptCommands(registry);
  RegisterRenderScriptCommands(registry);
  RegisterAudioScriptCommands(registry);
  RegisterAnalyticsScriptCommands(registry);
  RegisterAppScriptCommands(registry);
  AdScript::RegisterScriptCommands(registry);
  outdoor::RegisterTalkingScriptCommands(registry);
  RegisterCreatureScriptCommands(registry);
  island::RegisterIslandScriptCommands(registry);
}

// RegisterGameScenes has to stay first. The calls after it may bring a scene under a name it
// already registered, and the later one wins, so moving it down would put the plain stages back.
void RegisterAllScenes(Engine& engine) {
  RegisterGameScenes(engine);
  outdoor::RegisterOutDoorScene(engine);
  RegisterMiniGameMenuScenes(engine);
  RegisterFallingGameScenes(engine);
  RegisterColouringScenes(engine);
  RegisterPhysicsBallScenes(engine);
  creature_content::RegisterCreatureTestIsland(engine);
  walkscene::RegisterWalkSceneIsland(engine);
}
