#pragma once
// Value types of the 2D physics: body types, force modes, freeze flags, ray hits and
// the contact record handed to OnCollisionEnter2D/Stay2D/Exit2D. The 2D world is the
// x-y plane; angles are degrees, counter-clockwise seen from -z (the camera).
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;
class GameObject;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// Force acts over the next step; Impulse changes the velocity at once.
enum class ForceMode2D { Force, Impulse };

enum class RigidbodyConstraints2D : unsigned {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezeRotation = 4,
  FreezePosition = 3,
  FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool HasAny(RigidbodyConstraints2D set, RigidbodyConstraints2D flags) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flags)) != 0;
}

struct RaycastHit2D {
  Vector2 point;
  Vector2 normal;
  float distance = 0;
  float fraction = 0;  // of the cast's length
  Ref<Collider2D> collider;
  Ref<Rigidbody2D> rigidbody;
  Ref<Transform> transform;  // the body's transform, else the collider's

  explicit operator bool() const { return collider.get() != nullptr; }
};

struct ContactPoint2D {
  Vector2 point;
  Vector2 normal;  // away from the other collider, towards the one reported to
  float separation = 0;
  Ref<Collider2D> collider;       // the other side
  Ref<Collider2D> otherCollider;  // this side
};

// One touching pair as seen from one side: `collider` is the other side's collider,
// `otherCollider` this side's; `gameObject`/`transform` the object owning the other
// side's body (its collider's object when it has none).
struct Collision2D {
  Ref<Collider2D> collider;
  Ref<Collider2D> otherCollider;
  Ref<Rigidbody2D> rigidbody;
  Ref<Rigidbody2D> otherRigidbody;
  Ref<GameObject> gameObject;
  Ref<Transform> transform;
  std::vector<ContactPoint2D> contacts;
  Vector2 relativeVelocity;  // this side's velocity minus the other side's

  int contactCount() const { return static_cast<int>(contacts.size()); }
  ContactPoint2D GetContact(int i) const;
};

}  // namespace engine
