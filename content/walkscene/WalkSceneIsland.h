#pragma once
// The island walk scene "WalkSceneIsland": the seeded island with its sea, the
// creatures' settings on the main camera with the orbit camera rig, the player's
// dinosaur of the chosen species, a self-driven protoceratops, the on-screen stick and
// the five action buttons. The back key and the Home button lead to "LoadingSceneBack".
namespace engine {
class Engine;
}

namespace walkscene {

void BuildWalkSceneIsland();
// Registers the scene under its name (replacing the stage that stood in for it).
void RegisterWalkSceneIsland(engine::Engine& engine);

}  // namespace walkscene
