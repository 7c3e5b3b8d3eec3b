#pragma once
// The island's drinking water besides the sea: small springs ringed with stones and
// reeds, placed by the water spawner at candidate places on dry, level land. A spring
// gives four drinks (one for each dinosaur that starts drinking at it, the player's
// included), shrinks with each and dries up after the fourth drinker has had its fill;
// the spawner then opens two new ones when one or none are left.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

class RandomWater;

namespace engine {
class Terrain;
}

namespace creature_content {

// One spring, its surface at the object's position: the root "DrinkingPool" with the
// water ("water", layer 4, a trigger volume the creatures drink from) and its bank.
engine::Prefab DrinkingPool();

// The radius of a spring's water.
constexpr float kPoolRadius = 3.2f;
// How far a spring's surface stands above the ground at its middle.
constexpr float kPoolSurface = 0.3f;

struct WaterPlaces {
  std::vector<engine::Vector3> points;  // spring surfaces, on dry level land
  std::vector<bool> haveWater;          // the sea is near: there is water there already
};

// Candidate places over the whole island: dry, level, clear of trees and at least 20 m
// from every point of `keepClear` (the home, the map points, the player's start).
WaterPlaces DrinkingWaterPlaces(const engine::Terrain& terrain, float waterLevel,
                                const std::vector<engine::Vector3>& keepClear);

// The water spawner with its springs and places; it opens the first two when it starts.
RandomWater* PlaceDrinkingWater(const engine::Terrain& terrain, float waterLevel,
                                const std::vector<engine::Vector3>& keepClear);

}  // namespace creature_content
