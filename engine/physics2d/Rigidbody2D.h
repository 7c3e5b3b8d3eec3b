#pragma once
// A simulated 2D body. Its colliders are the ones on its object and on children
// without a body of their own. The step writes the body's position (x, y; z is kept)
// and its rotation about z into the Transform; moving the Transform from game code
// teleports the body. Linear and angular drag are the physics library's damping
// (velocity *= 1 / (1 + drag * dt) per step).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics2d/Physics2DTypes.h"

namespace engine {

namespace physics2d_detail {
struct BodyRec;
class World;
}  // namespace physics2d_detail

class Rigidbody2D final : public Component {
 public:
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return bodyType_; }
  void SetBodyType(RigidbodyType2D t);
  bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool k) { SetBodyType(k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }
  // Off: the body and its colliders leave the simulation (contacts end with exits).
  bool simulated() const { return simulated_; }
  void SetSimulated(bool s);
  float gravityScale() const { return gravityScale_; }
  // Changing it wakes the body, so a ball held still by scale 0 falls at once.
  void SetGravityScale(float s);
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  float mass() const { return mass_; }
  void SetMass(float kg);
  RigidbodyConstraints2D constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints2D c);
  bool freezeRotation() const { return HasAny(constraints_, RigidbodyConstraints2D::FreezeRotation); }
  void SetFreezeRotation(bool f);
  // Continuous stops fast bodies from passing through thin ones.
  bool continuousCollision() const { return continuous_; }
  void SetContinuousCollision(bool c);

  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  Vector2 position() const;
  float rotation() const;  // degrees
  Vector2 centerOfMass() const;  // local
  Vector2 worldCenterOfMass() const;
  // Rotational inertia about the centre of mass (kg·m²).
  float inertia() const;

  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddRelativeForce(Vector2 localForce, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  // Counter-clockwise torque (N·m), or angular impulse in Impulse mode.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  // Kinematic bodies travel to the pose over the next step; others are placed there.
  void MovePosition(Vector2 position);
  void MoveRotation(float degrees);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics2d_detail::World;
  physics2d_detail::BodyRec* Live() const;
  physics2d_detail::BodyRec* rec_ = nullptr;
  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  bool simulated_ = true;
  float gravityScale_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  float mass_ = 1;
  RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
  bool continuous_ = false;
  Vector2 velocity_;
  float angularVelocity_ = 0;  // degrees per second, while not in a world
};

}  // namespace engine
