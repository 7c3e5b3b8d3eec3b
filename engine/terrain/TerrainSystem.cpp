/*
 * Keeps two lists of raw pointers, terrains and water volumes, and answers point queries by
 * walking them in the order they were added. The lists own nothing, so an object has to be removed
 * before it is destroyed.
 */
#include "engine/terrain/TerrainSystem.h"

#include <algorithm>

#include "engine/terrain/Terrain.h"
#include "engine/terrain/WaterVolume.h"

namespace engine {

Terrain* TerrainSystem::TerrainAt(const Vector3& p) const {
  for (Terrain* t : terrains_) {
    float u, v;
    if (t->WorldToNormalized(p, u, v)) return t;
  }
  return nullptr;
}

bool TerrainSystem::FindWaterSurface(const Vector3& p, float& surfaceY, float above) const {
  bool found = false;
  for (WaterVolume* w : water_) {
    if (!w->Contains(p, above)) continue;
    float y = w->SurfaceHeight();
    // The first hit overwrites whatever the caller passed in and later hits only raise it, so
    // surfaces at 2 and 5 give 5. With no hit surfaceY is left untouched.
    if (!found || y > surfaceY) surfaceY = y;
    found = true;
  }
  return found;
}

void TerrainSystem::Add(Terrain* t) {
  if (std::find(terrains_.begin(), terrains_.end(), t) == terrains_.end()) terrains_.push_back(t);
}
void TerrainSystem::Remove(Terrain* t) { terrains_.erase(std::remove(terrains_.begin(), terrains_.end(), t), terrains_.end()); }
void TerrainSystem::Add(WaterVolume* w) {
  if (std::find(water_.begin(), water_.end(), w) == water_.end()) water_.push_back(w);
}
void TerrainSystem::Remove(WaterVolume* w) { water_.erase(std::remove(water_.begin(), water_.end(), w), water_.end()); }

}  // namespace engine
