#pragma once
// A simulated body. Its colliders are the ones on its object and on children without a
// body of their own. The physics step writes the body's pose into its Transform;
// moving the Transform from game code teleports the body (use MovePosition on a
// kinematic body to push others along the way).
//
// Damping follows the usual component-engine rule rather than the physics library's:
// each fixed step, velocity *= max(0, 1 - drag * dt) and angular velocity
// *= max(0, 1 - angularDrag * dt).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace physics_detail {
struct BodyRec;
class World;
}  // namespace physics_detail

class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float kg);  // clamped to at least 1e-7
  float drag() const { return drag_; }
  void SetDrag(float d) { drag_ = d < 0 ? 0 : d; }
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d) { angularDrag_ = d < 0 ? 0 : d; }
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  // Kinematic bodies are moved by the game only; they push dynamic bodies and ignore
  // forces and gravity.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool k);
  // Off: the body collides with nothing (queries still see its colliders).
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool d);
  // Largest speed along a contact normal that resolving an overlap may give the body.
  float maxDepenetrationVelocity() const { return maxDepenetrationVelocity_; }
  void SetMaxDepenetrationVelocity(float v) { maxDepenetrationVelocity_ = v < 0 ? 0 : v; }
  // Angular speed limit, radians per second.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float v) { maxAngularVelocity_ = v < 0 ? 0 : v; }
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);
  bool freezeRotation() const { return (constraints_ & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation; }
  void SetFreezeRotation(bool f);
  CollisionDetectionMode collisionDetectionMode() const { return ccd_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);

  // World-space velocities; angular in radians per second. Frozen axes read and write 0.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  // Velocity of the body at a world point, rotation included.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  // Centre of mass in the object's local space. By default it is worked out from the
  // colliders (volume-weighted); setting it fixes it until ResetCenterOfMass.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;

  // The body's pose as the physics holds it (the Transform's after the step).
  Vector3 position() const;
  Quaternion rotation() const;

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  // A push away from `position` that falls off linearly to nothing at `radius` (radius
  // 0: full force at any distance), aimed at the centre of mass; `upwardsModifier`
  // moves the apparent centre down by that much so the push lifts the body.
  void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // Kinematic bodies travel to the pose over the next step (pushing what is in the
  // way); dynamic bodies are placed there.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::World;
  // The record with its Bullet body built (pending changes flushed); null when the
  // body is not in a world.
  physics_detail::BodyRec* Live() const;
  physics_detail::BodyRec* rec_ = nullptr;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool detectCollisions_ = true;
  float maxDepenetrationVelocity_ = 1e10f;
  float maxAngularVelocity_ = 50;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode ccd_ = CollisionDetectionMode::Discrete;
  bool comExplicit_ = false;
  Vector3 comLocal_;
  // Held while the body is not in a world, handed over when it joins.
  Vector3 velocity_;
  Vector3 angularVelocity_;
  bool sleepRequested_ = false;
};

}  // namespace engine
