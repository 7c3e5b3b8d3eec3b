#pragma once
// The base of every 2D collider. A collider belongs to the nearest Rigidbody2D on its
// object or above it; without one it is static. Shapes lie in the object's x-y plane
// and scale with it. Changes take effect at the next fixed step or query.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody2D;
namespace physics2d_detail {
struct ColliderRec;
class World;
}  // namespace physics2d_detail

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  const Vector2& offset() const { return offset_; }
  void SetOffset(Vector2 o);
  float friction() const { return friction_; }
  void SetFriction(float f);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b);
  // Relative weight of this collider in its body's mass distribution.
  float density() const { return density_; }
  void SetDensity(float d);

  Rigidbody2D* attachedRigidbody() const;
  // The point (world) lies inside this collider; edges contain no points.
  bool OverlapPoint(Vector2 point) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider2D() = default;
  void MarkShapeDirty();

 private:
  friend class physics2d_detail::World;
  physics2d_detail::ColliderRec* rec_ = nullptr;
  bool isTrigger_ = false;
  Vector2 offset_;
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float density_ = 1;
};

}  // namespace engine
