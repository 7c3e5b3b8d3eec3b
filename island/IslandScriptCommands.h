#pragma once
// Script commands of the island:
//   stick X Y                    finger zero on the on-screen stick, pushed to X Y (-1..1)
//   stick-release                lift it
//   hold-button NAME             finger one on the on-screen button NAME ("Action1")
//   release-button               lift it
//   island-species NAME          the player steers NAME on the next visit ("raptor", ...)
//   expect-player-species NAME   the island's player dinosaur is NAME
//   expect-player-state STATE... its animator plays one of the STATEs (without the prefix)
//   expect-player-moved METRES   it stands at least METRES from "PlayerStart"
namespace engine {
class ScriptRegistry;
class GameObject;
}  // namespace engine

namespace island {

class SpeciesController;

void RegisterIslandScriptCommands(engine::ScriptRegistry& registry);

// The player's dinosaur controller of the current scene, null when there is none.
SpeciesController* FindPlayerController();

}  // namespace island
