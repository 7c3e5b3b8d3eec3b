#pragma once
// The base of every 3D collider. A collider belongs to the nearest Rigidbody on its own
// object or above it (a creature's jaw, head and tail colliders on bone objects all
// belong to the body on the creature's root and follow the bones as animation moves
// them); without one it is static. Changing a setting takes effect at the next fixed
// step or query.
#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct ColliderRec;
class World;
}  // namespace physics_detail

class Collider : public Component {
 public:
  ~Collider() override;

  // A trigger reports OnTriggerEnter/Stay/Exit and pushes nothing.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // Surface: Coulomb friction and restitution (0 = no bounce).
  float friction() const { return friction_; }
  void SetFriction(float f);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b);

  // The body this collider belongs to, or null when it is static.
  Rigidbody* attachedRigidbody() const;
  // World box around the collider as the physics sees it (empty when not live).
  Bounds bounds() const;

  // Ray test against this collider only; ignores layers and the trigger flag.
  bool Raycast(const Ray& ray, struct RaycastHit& hit, float maxDistance) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  // Shape settings changed: rebuild the physics shape.
  void MarkShapeDirty();

 private:
  friend class physics_detail::World;
  physics_detail::ColliderRec* rec_ = nullptr;
  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0;
};

}  // namespace engine
