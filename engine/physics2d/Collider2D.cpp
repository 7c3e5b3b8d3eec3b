/*
 * Ties a 2D collider to its world through rec_: enabling adds it, disabling or destruction removes
 * it if a record exists. Setters store their value, then mark the collider in that world. Without
 * a record they only store it, and the queries give null or false.
 */
#include "engine/physics2d/Collider2D.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics2d/World2D.h"

namespace engine {

Collider2D::~Collider2D() {
  if (rec_) rec_->world->RemoveCollider(this);
}

void Collider2D::OnEnable() { physics2d_detail::WorldOf(this).AddCollider(this); }

void Collider2D::OnDisable() {
  if (rec_) rec_->world->RemoveCollider(this);
}

void Collider2D::MarkShapeDirty() {
  if (rec_) rec_->world->MarkCollider(this);
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  MarkShapeDirty();
}

void Collider2D::SetOffset(Vector2 o) {
  offset_ = o;
  MarkShapeDirty();
}

void Collider2D::SetFriction(float f) {
  friction_ = std::max(0.0f, f);
  MarkShapeDirty();
}

void Collider2D::SetBounciness(float b) {
  // 1.7 is stored as 1, and -0.2 as 0.
  bounciness_ = std::clamp(b, 0.0f, 1.0f);
  MarkShapeDirty();
}

void Collider2D::SetDensity(float d) {
  density_ = std::max(0.0f, d);
  MarkShapeDirty();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (!rec_) return nullptr;
  rec_->world->Flush();
  // Read only after the flush, with rec_ tested again because that call may change it.
  return rec_ && rec_->owner ? rec_->owner->rb : nullptr;
}

bool Collider2D::OverlapPoint(Vector2 point) const { return rec_ && rec_->world->ColliderContains(this, point); }

ContactPoint2D Collision2D::GetContact(int i) const {
  // With two contacts, -1 and 2 both log an error and return a default contact.
  if (i < 0 || i >= contactCount()) {
    Log::Error("Collision2D::GetContact: index " + std::to_string(i) + " out of range (" +
               std::to_string(contactCount()) + " contacts)");
    return {};
  }
  return contacts[static_cast<size_t>(i)];
}

}  // namespace engine
