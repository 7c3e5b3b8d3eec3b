#pragma once
// Puts a generated island into the scene being built: the terrain (drawn, solid, with
// grass and trees), the sea, and empty anchor objects at the home and the map points
// for the scene builder to fill with their triggers and effects.
#include <vector>

#include "content/island/IslandGenerator.h"
#include "engine/core/GameObject.h"
#include "engine/terrain/Terrain.h"

namespace island {

struct IslandObjects {
  IslandMap map;
  engine::Terrain* terrain = nullptr;  // object "DINOISLAND" on layer "Land"
  engine::GameObject* water = nullptr;  // "water", layer 4
  engine::GameObject* home = nullptr;   // "Home", on the home plateau
  engine::GameObject* playerStart = nullptr;  // "PlayerStart"
  std::vector<engine::GameObject*> mapPoints;  // "MapPoint1", "MapPoint2", ...
};

// The terrain's corner goes to `origin`, so the island's middle is at origin +
// (size / 2, 0, size / 2).
IslandObjects BuildIsland(const IslandSettings& settings, const engine::Vector3& origin = {-200, 0, -200});

}  // namespace island
