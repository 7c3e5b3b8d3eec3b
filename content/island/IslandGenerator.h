#pragma once
// The island's ground, made from a seed: rolling hills inside a sandy shore, a sea
// around it at a fixed water level, grass patches as detail layers, trees, and a few
// flattened places for the home and the map points. The same seed always gives the
// same island.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/terrain/TerrainData.h"

namespace island {

struct IslandSettings {
  uint32_t seed = 7;
  float size = 400;              // world units across (x and z)
  float height = 60;             // world height of a normalized height of 1
  int heightmapResolution = 257;
  int detailResolution = 256;
  float waterLevel = 8;          // world height of the sea surface above the terrain's base
  int treeCount = 140;
  int mapPointCount = 5;
  float flatRadius = 9;          // radius of the home and map point plateaus
};

struct IslandMap {
  engine::TerrainDataPtr terrain;
  float waterLevel = 0;  // above the terrain's base
  // Terrain-local positions (add the terrain object's position for world ones), on the
  // ground, in the middle of their flat areas.
  engine::Vector3 home;
  engine::Vector3 playerStart;
  std::vector<engine::Vector3> mapPoints;
  int grassLayer = 0;
};

IslandMap GenerateIsland(const IslandSettings& settings);

}  // namespace island
