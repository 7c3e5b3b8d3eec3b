#pragma once
// A body of water: its surface is the object's height, it spans `size.x` by `size.z`
// centred on the object and reaches `size.y` below the surface. Creatures read the
// surface height of the volume they are in (through a trigger contact, or with
// TerrainSystem::FindWaterSurface when they only know their position).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class WaterVolume final : public Component {
 public:
  Vector3 size{10, 5, 10};

  float SurfaceHeight() const;
  // The point is inside the volume's footprint, between its floor and `above` units
  // over the surface.
  bool Contains(const Vector3& worldPoint, float above = 0) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
