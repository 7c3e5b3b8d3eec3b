/*
 * Implements the body's settings, motion and forces on top of a Bullet body held in a world
 * record. Most calls ask Live() for that record; without one they fall back to the values stored
 * here or to the Transform, or do nothing. Some settings are applied to the existing body, while
 * mass, kinematic state and centre of mass mark it for the world to rebuild. Velocity and force
 * calls wake the body only for a non-zero vector.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/World.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {
// Multiplies per axis, so a factor of 0 removes that axis: (3, 2, 1) with (1, 0, 1) gives (3, 0,
// 1).
btVector3 Mask(const btVector3& v, const btVector3& factor) { return v * factor; }
}  // namespace

physics_detail::BodyRec* Rigidbody::Live() const {
  if (!rec_) return nullptr;
  // A body not built yet, or one with pending changes, is brought up to date first so that callers
  // do not act on an outdated one. The flush can change rec_, hence the second check below.
  if (!rec_->body || rec_->dirty) physics_detail::WorldOf(this).Flush();
  return rec_ && rec_->body ? rec_ : nullptr;
}

Rigidbody::~Rigidbody() {
  if (rec_) physics_detail::WorldOf(this).RemoveBody(this);
}

void Rigidbody::OnEnable() { physics_detail::WorldOf(this).AddBody(this); }

void Rigidbody::OnDisable() {
  if (rec_) physics_detail::WorldOf(this).RemoveBody(this);
}

void Rigidbody::SetMass(float kg) {
  // Game code sets the mass every frame; a rebuild would drop the body's contacts and
  // wake it, so only a change rebuilds.
  const float mass = std::max(1e-7f, kg);
  // Compares the clamped value, so repeated calls with 0 do not rebuild either. The lower clamp
  // also keeps the division by mass_ in AddForce finite.
  if (mass == mass_) return;
  mass_ = mass;
  if (rec_) physics_detail::WorldOf(this).MarkBody(this);
}

void Rigidbody::SetUseGravity(bool g) {
  // Game code writes these settings every frame; only a change may wake the body.
  if (useGravity_ == g) return;
  useGravity_ = g;
  if (rec_) {
    physics_detail::WorldOf(this).ApplyBodySettings(*rec_);
    // A sleeping body is not integrated, so it would hang in place after gravity came on.
    if (rec_->body) rec_->body->activate(true);
  }
}

void Rigidbody::SetIsKinematic(bool k) {
  if (isKinematic_ == k) return;
  isKinematic_ = k;
  if (rec_) physics_detail::WorldOf(this).MarkBody(this);
}

void Rigidbody::SetDetectCollisions(bool d) {
  if (detectCollisions_ == d) return;
  detectCollisions_ = d;
  if (rec_ && rec_->body) rec_->body->activate(true);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  if (constraints_ == c) return;
  constraints_ = c;
  if (rec_ && rec_->body) {
    // Must come first, since the masks below read the body's axis factors to drop motion along
    // axes that are now frozen.
    physics_detail::WorldOf(this).ApplyBodySettings(*rec_);
    // The pins hold from where the body is now.
    rec_->pinnedPos = rec_->body->getWorldTransform().getOrigin();
    rec_->pinnedRot = rec_->body->getWorldTransform().getRotation();
    rec_->body->setLinearVelocity(Mask(rec_->body->getLinearVelocity(), rec_->body->getLinearFactor()));
    rec_->body->setAngularVelocity(Mask(rec_->body->getAngularVelocity(), rec_->body->getAngularFactor()));
  }
}

void Rigidbody::SetFreezeRotation(bool f) {
  // Only the rotation flags change: FreezePositionY (4) becomes 116 with rotation frozen and
  // returns to 4 when it is released.
  SetConstraints(f ? (constraints_ | RigidbodyConstraints::FreezeRotation) : (constraints_ & ~RigidbodyConstraints::FreezeRotation));
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  ccd_ = m;
  if (rec_) physics_detail::WorldOf(this).ApplyBodySettings(*rec_);
}

Vector3 Rigidbody::velocity() const {
  if (auto* r = Live()) return FromBt(r->body->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (auto* r = Live()) {
    // A live kinematic body ignores the call, while one that is not live still stores the value
    // below.
    if (isKinematic_) return;
    r->body->setLinearVelocity(Mask(ToBt(v), r->body->getLinearFactor()));
    // Writing zero every frame must not keep a resting body awake.
    if (v.sqrMagnitude() > 0) r->body->activate(true);
    return;
  }
  velocity_ = v;
}

Vector3 Rigidbody::angularVelocity() const {
  if (auto* r = Live()) return FromBt(r->body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (auto* r = Live()) {
    if (isKinematic_) return;
    r->body->setAngularVelocity(Mask(ToBt(w), r->body->getAngularFactor()));
    if (w.sqrMagnitude() > 0) r->body->activate(true);
    return;
  }
  angularVelocity_ = w;
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // Adds the spin's share, angular velocity cross offset: spin (0, 2, 0) at offset (1, 0, 0) from
  // the centre of mass adds (0, 0, -2).
  return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::centerOfMass() const {
  if (auto* r = Live()) return r->com;
  return comLocal_;
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
  comExplicit_ = true;
  comLocal_ = local;
  if (rec_) physics_detail::WorldOf(this).MarkBody(this);
}

void Rigidbody::ResetCenterOfMass() {
  comExplicit_ = false;
  comLocal_ = Vector3::zero();
  if (rec_) physics_detail::WorldOf(this).MarkBody(this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (auto* r = Live(); r && r->inWorld) return FromBt(r->body->getWorldTransform().getOrigin());
  return transform()->TransformPoint(comLocal_);
}

Vector3 Rigidbody::position() const {
  if (auto* r = Live(); r && r->inWorld) {
    const btTransform& w = r->body->getWorldTransform();
    // Bullet places a body's origin at its centre of mass, so the rotated local offset is taken
    // off to get the object's position. With com (0, 1, 0), no rotation and the origin at (0, 5,
    // 0), the result is (0, 4, 0).
    return FromBt(w.getOrigin() - quatRotate(w.getRotation(), ToBt(r->com)));
  }
  return transform()->position();
}

Quaternion Rigidbody::rotation() const {
  if (auto* r = Live(); r && r->inWorld) return FromBt(r->body->getWorldTransform().getRotation());
  return transform()->rotation();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic_) return;
  auto* r = Live();
  if (!r) {
    // Not in a world: keep what changes the velocity at once.
    if (mode == ForceMode::Impulse) velocity_ += force / mass_;
    // Force and Acceleration act over a step, so without a body they are dropped.
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    return;
  }
  btRigidBody* b = r->body.get();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    // Bullet divides a force by the mass, so multiplying by it first makes the result independent
    // of mass.
    case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    // Sets the velocity directly, so the axis factor has to be applied here to leave frozen axes
    // alone.
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
  }
  if (force.sqrMagnitude() > 0) b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
  AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  auto* r = isKinematic_ ? nullptr : Live();
  // Unlike AddForce, nothing is kept for a body that is not live.
  if (!r) return;
  btRigidBody* b = r->body.get();
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    // applyTorque would divide by the inertia, so the acceleration is summed in the record
    // instead.
    case ForceMode::Acceleration: r->pendingAngularAccel += torque; break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
  }
  if (torque.sqrMagnitude() > 0) b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
  AddTorque(rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  if (isKinematic_) return;
  auto* r = Live();
  if (!r) {
    AddForce(force, mode);
    return;
  }
  btRigidBody* b = r->body.get();
  // Bullet takes the point as an offset from the centre of mass, in world axes.
  btVector3 rel = ToBt(worldPoint) - b->getWorldTransform().getOrigin();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyForce(f, rel); break;
    case ForceMode::Acceleration: b->applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
    // An impulse of mass times the change gives the centre that velocity and also adds the spin
    // from the off-centre push.
    case ForceMode::VelocityChange: b->applyImpulse(f * mass_, rel); break;
  }
  if (force.sqrMagnitude() > 0) b->activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  Vector3 center = worldCenterOfMass();
  float dist = Vector3::Distance(center, position);
  // A radius of 0 or less means no limit and no falloff.
  if (radius > 0 && dist >= radius) return;
  Vector3 origin = position - Vector3{0, upwardsModifier, 0};
  Vector3 dir = center - origin;
  // A blast at the centre itself has no direction of its own: it lifts.
  dir = dir.sqrMagnitude() < 1e-12f ? Vector3::up() : dir.normalized();
  // The strength falls linearly: at distance 4 of radius 10 a force of 100 becomes 60. Distance is
  // measured from the real position; upwardsModifier lowers only the point the push comes from.
  float scale = radius > 0 ? 1.0f - dist / radius : 1.0f;
  AddForce(dir * (force * scale), mode);
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!rec_) {
    transform()->SetPosition(p);
    return;
  }
  // Only records the target, so a second call before the world takes it replaces the first.
  rec_->hasMovePos = true;
  rec_->movePos = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!rec_) {
    transform()->SetRotation(q);
    return;
  }
  rec_->hasMoveRot = true;
  rec_->moveRot = q.normalized();
}

void Rigidbody::Sleep() {
  sleepRequested_ = true;
  auto* r = Live();
  if (r && !isKinematic_) {
    r->body->setLinearVelocity(btVector3(0, 0, 0));
    r->body->setAngularVelocity(btVector3(0, 0, 0));
    // Forced because Bullet's plain setter ignores the change on bodies whose deactivation is
    // disabled.
    r->body->forceActivationState(ISLAND_SLEEPING);
    sleepRequested_ = false;
  }
}

void Rigidbody::WakeUp() {
  sleepRequested_ = false;
  auto* r = Live();
  if (r && !isKinematic_) r->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  if (auto* r = Live(); r && r->inWorld) return !isKinematic_ && !r->body->isActive();
  // Without a body in the world, the answer is whether a Sleep() request is still pending.
  return sleepRequested_;
}

}  // namespace engine
