#pragma once
// The talking scene's meadow: a small rolling ground with a pond, a feeding spot and a
// watering spot by the pond, a few rocks and trees. The dinosaur stands at the world
// origin; the ground there is flat and at height 0.
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/terrain/Terrain.h"

namespace landscape {

struct TalkingLandscapeSettings {
  uint32_t seed = 3;
  float size = 120;  // world units across
  int heightmapResolution = 129;
  int detailResolution = 128;
  engine::Vector3 pondCentre{9, 0, 14};
  float pondRadius = 6;
  engine::Vector3 feedingSpot{-7, 0, 9};
};

struct TalkingLandscape {
  engine::Terrain* ground = nullptr;   // "Ground", layer "Land"
  engine::GameObject* pond = nullptr;  // "Pond", layer "Water" (4)
  float waterLevel = 0;                // world height of the pond's surface
  // The spots the wandering dinosaur walks to, named after the fields that hold them.
  engine::GameObject* feedingSpot = nullptr;   // "PlayerEatPos"
  engine::GameObject* wateringSpot = nullptr;  // "PlayerDrinkPos", at the pond's edge
  std::vector<engine::GameObject*> rocks;
  std::vector<engine::GameObject*> trees;
};

TalkingLandscape BuildTalkingLandscape(const TalkingLandscapeSettings& settings = {});

}  // namespace landscape
