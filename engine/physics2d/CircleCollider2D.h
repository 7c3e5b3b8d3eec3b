#pragma once
#include "engine/physics2d/Collider2D.h"

namespace engine {

// A circle around `offset`; the radius scales with the larger of the x and y scales.
class CircleCollider2D final : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; MarkShapeDirty(); }

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
