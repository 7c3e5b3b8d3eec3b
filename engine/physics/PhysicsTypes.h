#pragma once
// Value types of the 3D physics: force modes, freeze constraints, ray hits and the
// contact record handed to OnCollisionEnter/Stay/Exit. References inside them are
// checked handles, so a hit or a contact kept past the frame reads empty once the
// object it names is destroyed.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

// How AddForce interprets its vector. Force and Acceleration act over the next fixed
// step (Acceleration ignores the mass); Impulse and VelocityChange change the velocity
// at once (VelocityChange ignores the mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Freeze flags, world axes. Frozen position axes are also pinned after every step, so
// contacts cannot push the body along them either.
enum class RigidbodyConstraints : unsigned {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<unsigned>(a) & static_cast<unsigned>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flags)) != 0;
}

// Whether a query sees trigger colliders. UseGlobal follows Physics::queriesHitTriggers
// (true unless the game changes it).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Discrete steps let a fast, small body pass through thin walls; Continuous sweeps it.
enum class CollisionDetectionMode { Discrete, Continuous };

struct RaycastHit {
  Vector3 point;
  Vector3 normal;       // surface normal at the hit, facing the ray's origin
  float distance = 0;   // from the ray's origin
  int triangleIndex = -1;  // mesh and terrain colliders; -1 otherwise
  Ref<Collider> collider;

  // The body the collider belongs to; null for static colliders (and once the collider
  // is gone).
  Rigidbody* rigidbody() const;
  // The body's transform, else the collider's.
  Transform* transform() const;
  explicit operator bool() const { return collider.get() != nullptr; }
};

struct ContactPoint {
  Vector3 point;
  // Points away from the other collider, towards the collider this contact was
  // reported to.
  Vector3 normal;
  float separation = 0;  // negative while the two overlap
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// One touching pair of colliders as seen from one side. `collider` is the other side's
// touching collider (it may be a child part such as "jaw0"); `rigidbody` its body;
// `gameObject`/`transform` the object that owns that body (the collider's own object
// when it has no body).
struct Collision {
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  Ref<GameObject> gameObject;
  Ref<Transform> transform;
  std::vector<ContactPoint> contacts;
  // Velocity of this side minus the other's at the moment of the report.
  Vector3 relativeVelocity;
  // Total impulse the solver applied between the two in the step (N·s).
  Vector3 impulse;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  // The i-th point; an empty point (with a log error) when out of range.
  ContactPoint GetContact(int i) const;
};

}  // namespace engine
