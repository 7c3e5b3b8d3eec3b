#pragma once
// A static obstacle cut out of the navigation mesh when it is built: a box around
// `center` of `size`, in the object's local space (axis-aligned in the world after the
// object's scale; rotation is ignored). Agents keep their radius away from it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class NavMeshObstacle final : public Component {
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};
  // World box (min, max) of the obstacle.
  void WorldBox(Vector3& min, Vector3& max) const;
};

}  // namespace engine
