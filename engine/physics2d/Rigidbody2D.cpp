/*
 * Holds a body's settings in the component and mirrors them to a Box2D body through rec_, which
 * OnEnable has the World set up. The Box2D body comes later, in World::Flush. Setters store the
 * value and push it only if that body exists; otherwise Flush applies the stored values when it
 * creates one. Readers and force calls go through Live(), and without a body they use the stored
 * velocity, the Transform or a neutral result.
 */
#include "engine/physics2d/Rigidbody2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics2d/World2D.h"

namespace engine {

using physics2d_detail::FromB2;
using physics2d_detail::ToB2;

// Returns the record only when its Box2D body exists. A missing body or a mass still to be worked
// out triggers Flush first, so calls made right after enabling already reach the real body.
physics2d_detail::BodyRec* Rigidbody2D::Live() const {
  if (!rec_) return nullptr;
  if (!rec_->body || rec_->dirty) physics2d_detail::WorldOf(this).Flush();
  return rec_ && rec_->body ? rec_ : nullptr;
}

Rigidbody2D::~Rigidbody2D() {
  if (rec_) physics2d_detail::WorldOf(this).RemoveBody(this);
}

void Rigidbody2D::OnEnable() { physics2d_detail::WorldOf(this).AddBody(this); }

void Rigidbody2D::OnDisable() {
  if (rec_) physics2d_detail::WorldOf(this).RemoveBody(this);
}

namespace {
void Apply(Rigidbody2D* rb, physics2d_detail::BodyRec* rec) {
  if (rec && rec->body) physics2d_detail::WorldOf(rb).ApplyBodySettings(*rec);
}
}  // namespace

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  if (bodyType_ == t) return;
  bodyType_ = t;
  Apply(this, rec_);
}

void Rigidbody2D::SetSimulated(bool s) {
  simulated_ = s;
  Apply(this, rec_);
}

void Rigidbody2D::SetGravityScale(float s) {
  if (gravityScale_ == s) return;
  gravityScale_ = s;
  Apply(this, rec_);
  if (rec_ && rec_->body && rec_->body->GetType() == b2_dynamicBody) rec_->body->SetAwake(true);
}

void Rigidbody2D::SetDrag(float d) {
  drag_ = std::max(0.0f, d);
  Apply(this, rec_);
}

void Rigidbody2D::SetAngularDrag(float d) {
  angularDrag_ = std::max(0.0f, d);
  Apply(this, rec_);
}

void Rigidbody2D::SetMass(float kg) {
  // The lower bound keeps the mass above zero, since AddForce divides by it and ApplyMass scales
  // with it.
  mass_ = std::max(1e-4f, kg);
  if (rec_ && rec_->body) physics2d_detail::WorldOf(this).ApplyMass(*rec_);
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D c) {
  if (constraints_ == c) return;
  constraints_ = c;
  Apply(this, rec_);
  if (rec_ && rec_->body) {
    rec_->pinned = rec_->body->GetPosition();
    // Speed along a newly frozen axis is dropped at once, so velocity() reads 0 there even before
    // the next step.
    b2Vec2 v = rec_->body->GetLinearVelocity();
    if (HasAny(c, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
    if (HasAny(c, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
    rec_->body->SetLinearVelocity(v);
    // Box2D keeps the inertia only while rotation is free: work the mass out again.
    physics2d_detail::WorldOf(this).ApplyMass(*rec_);
  }
}

void Rigidbody2D::SetFreezeRotation(bool f) {
  // Only the rotation bit changes: with FreezePosition (3) set, turning it on gives 7 and turning
  // it off gives 3 again.
  SetConstraints(f ? (constraints_ | RigidbodyConstraints2D::FreezeRotation)
                   : static_cast<RigidbodyConstraints2D>(static_cast<unsigned>(constraints_) &
                                                         ~static_cast<unsigned>(RigidbodyConstraints2D::FreezeRotation)));
}

void Rigidbody2D::SetContinuousCollision(bool c) {
  continuous_ = c;
  Apply(this, rec_);
}

Vector2 Rigidbody2D::velocity() const {
  if (auto* r = Live()) return FromB2(r->body->GetLinearVelocity());
  return velocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  if (HasAny(constraints_, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
  if (HasAny(constraints_, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
  if (auto* r = Live()) {
    r->body->SetLinearVelocity(ToB2(v));
    if (v.sqrMagnitude() > 0) r->body->SetAwake(true);
    return;
  }
  // Kept until Flush creates the body and passes it on as the starting velocity.
  velocity_ = v;
}

float Rigidbody2D::angularVelocity() const {
  if (auto* r = Live()) return r->body->GetAngularVelocity() * Mathf::Rad2Deg;
  return angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float w) {
  if (freezeRotation()) w = 0;
  if (auto* r = Live()) {
    r->body->SetAngularVelocity(w * Mathf::Deg2Rad);
    if (w != 0) r->body->SetAwake(true);
    return;
  }
  angularVelocity_ = w;
}

Vector2 Rigidbody2D::position() const {
  if (auto* r = Live()) return FromB2(r->body->GetPosition());
  return Vector2(transform()->position());
}

float Rigidbody2D::rotation() const {
  if (auto* r = Live()) return r->body->GetAngle() * Mathf::Rad2Deg;
  return physics2d_detail::AngleOf(transform()->rotation()) * Mathf::Rad2Deg;
}

Vector2 Rigidbody2D::centerOfMass() const {
  if (auto* r = Live()) return FromB2(r->body->GetLocalCenter());
  return {};
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
  if (auto* r = Live()) return FromB2(r->body->GetWorldCenter());
  return Vector2(transform()->position());
}

float Rigidbody2D::inertia() const {
  if (auto* r = Live()) {
    // Box2D reports inertia about the body origin; the parallel axis theorem moves it to the
    // centre of mass. With mass 2 and the centre 0.5 away, 0.5 is taken off.
    b2Vec2 c = r->body->GetLocalCenter();
    return r->body->GetInertia() - r->body->GetMass() * b2Dot(c, c);
  }
  return 0;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  auto* r = Live();
  if (!r) {
    // An impulse can be kept as velocity: 6 on mass 2 adds 3. A force needs a step to act over, so
    // without a body it is dropped.
    if (mode == ForceMode2D::Impulse) velocity_ += force / mass_;
    return;
  }
  if (r->body->GetType() != b2_dynamicBody) return;
  if (mode == ForceMode2D::Force)
    r->body->ApplyForceToCenter(ToB2(force), true);
  else
    r->body->ApplyLinearImpulseToCenter(ToB2(force), true);
}

void Rigidbody2D::AddRelativeForce(Vector2 localForce, ForceMode2D mode) {
  // Turns the local vector by the body's angle: at 90 degrees (1, 0) becomes (0, 1).
  float a = rotation() * Mathf::Deg2Rad;
  float c = std::cos(a), s = std::sin(a);
  AddForce({c * localForce.x - s * localForce.y, s * localForce.x + c * localForce.y}, mode);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
  auto* r = Live();
  if (!r) {
    AddForce(force, mode);
    return;
  }
  if (r->body->GetType() != b2_dynamicBody) return;
  if (mode == ForceMode2D::Force)
    r->body->ApplyForce(ToB2(force), ToB2(worldPoint), true);
  else
    r->body->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  auto* r = Live();
  if (!r || r->body->GetType() != b2_dynamicBody) return;
  if (mode == ForceMode2D::Force)
    r->body->ApplyTorque(torque, true);
  else
    r->body->ApplyAngularImpulse(torque, true);
}

void Rigidbody2D::MovePosition(Vector2 p) {
  if (!rec_) {
    Vector3 old = transform()->position();
    transform()->SetPosition({p.x, p.y, old.z});
    return;
  }
  // The target waits for SyncIn in the next step, so position() still gives the old place and a
  // second call before then replaces the first.
  rec_->hasMovePos = true;
  rec_->movePos = p;
}

void Rigidbody2D::MoveRotation(float degrees) {
  if (!rec_) {
    transform()->SetRotation(Quaternion::AngleAxis(degrees, {0, 0, 1}));
    return;
  }
  rec_->hasMoveRot = true;
  rec_->moveRot = degrees;
}

void Rigidbody2D::Sleep() {
  if (auto* r = Live()) r->body->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (auto* r = Live()) r->body->SetAwake(true);
}

bool Rigidbody2D::IsSleeping() const {
  if (auto* r = Live()) return !r->body->IsAwake();
  return false;
}

}  // namespace engine
