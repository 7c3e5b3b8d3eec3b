#pragma once
// The live terrains and water volumes of an engine, so game code can find the ground
// and water under a point without holding references.
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Terrain;
class WaterVolume;

class TerrainSystem final : public EngineSystem {
 public:
  explicit TerrainSystem(Engine&) {}

  // The first enabled terrain, null when none.
  Terrain* activeTerrain() const { return terrains_.empty() ? nullptr : terrains_.front(); }
  const std::vector<Terrain*>& terrains() const { return terrains_; }
  // The terrain whose area holds the point (x, z), null when none does.
  Terrain* TerrainAt(const Vector3& worldPosition) const;

  const std::vector<WaterVolume*>& waterVolumes() const { return water_; }
  // The highest water surface whose volume holds the point (up to `above` over the
  // surface). False when the point is in no water.
  bool FindWaterSurface(const Vector3& worldPosition, float& surfaceY, float above = 0) const;

  // Registration, called by the components.
  void Add(Terrain* t);
  void Remove(Terrain* t);
  void Add(WaterVolume* w);
  void Remove(WaterVolume* w);

 private:
  std::vector<Terrain*> terrains_;
  std::vector<WaterVolume*> water_;
};

}  // namespace engine
