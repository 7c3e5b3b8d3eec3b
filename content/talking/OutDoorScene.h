#pragma once
// The talking scene "OutDoor": the meadow, the camera and the sun, the talking dinosaur
// with its touch colliders, sounds, voice machine and idle spot, the action buttons and
// the voice panel.
#include <memory>
#include <string_view>

#include "content/rigs/DinoRig.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {
class AudioMixer;
class Camera;
class Canvas;
class GameObject;
}  // namespace engine
class PlayerAniController;
class RepeatStateMachine;
class UIMixer;

namespace outdoor {

inline constexpr const char* kSceneName = "OutDoor";

// The parts of the scene that other behaviours bring along. The registered scene has
// them all; a direct call (a test that adds its own) leaves them out unless asked.
struct OutDoorExtras {
  bool bigActionScenes = false;  // the charge run and the walk to the feeding heap
  bool wanderAI = false;         // the dinosaur lives by itself when left alone
  bool framing = false;          // the camera keeps it framed wherever it goes
};

// What the next "OutDoor" load builds. The game's settings fill it before the scene
// loads; tests set it directly.
class OutDoorConfig final : public engine::EngineSystem {
 public:
  explicit OutDoorConfig(engine::Engine&) {}
  // The Tyrannosaurus, or the Raptor (the other species with a talking controller).
  content::DinoSpecies species = content::DinoSpecies::Tyrannosaurus;
  OutDoorExtras extras{true, true, true};
};

// A species setting ("Tyrannosaurus", "trex", "Raptor", "raptor"); false for a name that
// has no talking dinosaur.
bool ParseTalkingSpecies(std::string_view name, content::DinoSpecies& species);

// The objects of a built scene, for the menu's panels and for tests.
struct OutDoorContent {
  engine::Camera* camera = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::GameObject* dinosaur = nullptr;  // carries the controller and the voice machine
  PlayerAniController* player = nullptr;
  RepeatStateMachine* voice = nullptr;
  UIMixer* mixer = nullptr;                // on "UIMixer"; its panel is "MixerPanel"
  engine::GameObject* playerPos = nullptr; // "PlayerPos", the idle spot
  std::shared_ptr<engine::AudioMixer> voiceMixer;
};

// Builds the scene into the current engine (call inside a scene load, or in a
// construction scope in tests). The menu and its panels are always part of it.
OutDoorContent BuildOutDoor(content::DinoSpecies species = content::DinoSpecies::Tyrannosaurus,
                            const OutDoorExtras& extras = {});

// Registers "OutDoor" (replacing a stand-in stage registered before it), with every
// extra.
void RegisterOutDoorScene(engine::Engine& engine);

}  // namespace outdoor
