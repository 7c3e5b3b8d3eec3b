/*
 * Turns an object's position and a size into an axis-aligned box of water that is registered with
 * TerrainSystem while enabled.
 */
#include "engine/terrain/WaterVolume.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/terrain/TerrainSystem.h"

namespace engine {

float WaterVolume::SurfaceHeight() const { return transform()->position().y; }

bool WaterVolume::Contains(const Vector3& p, float above) const {
  // Rotation and scale play no part. With c.y 2, size.y 5 and above 1, heights from -3 to 3 count,
  // both ends included.
  Vector3 c = transform()->position();
  return std::fabs(p.x - c.x) <= size.x * 0.5f && std::fabs(p.z - c.z) <= size.z * 0.5f && p.y <= c.y + above &&
         p.y >= c.y - size.y;
}

void WaterVolume::OnEnable() { gameObject()->engine().System<TerrainSystem>().Add(this); }
void WaterVolume::OnDisable() {
  if (auto* sys = gameObject()->engine().FindSystem<TerrainSystem>()) sys->Remove(this);
}

}  // namespace engine
