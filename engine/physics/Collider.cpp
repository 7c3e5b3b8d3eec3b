/*
 * Ties each collider to the physics world and validates the shape data that it hands over.
 * Enabling registers the collider, and from then on a non-null rec_ means it is live; queries on a
 * collider without a record return empty results. Setters store their value and mark the shape,
 * leaving the rebuild to the world. The hit and contact accessors here go through
 * attachedRigidbody(), which flushes pending changes first.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/World.h"

namespace engine {

Collider::~Collider() {
  if (rec_) rec_->world->RemoveCollider(this);
}

void Collider::OnEnable() { physics_detail::WorldOf(this).AddCollider(this); }

void Collider::OnDisable() {
  if (rec_) rec_->world->RemoveCollider(this);
}

void Collider::MarkShapeDirty() {
  if (rec_) rec_->world->MarkColliderShape(this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  MarkShapeDirty();
}

// Negative friction becomes 0 and there is no upper limit, while bounciness is held to 0..1, so
// 1.5 is stored as 1.
void Collider::SetFriction(float f) {
  friction_ = std::max(0.0f, f);
  MarkShapeDirty();
}

void Collider::SetBounciness(float b) {
  bounciness_ = std::clamp(b, 0.0f, 1.0f);
  MarkShapeDirty();
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!rec_) return nullptr;
  rec_->world->Flush();
  // The flush can change the record, so rec_ is tested again instead of relying on the check
  // above.
  return rec_ && rec_->owner ? rec_->owner->rb : nullptr;
}

Bounds Collider::bounds() const { return rec_ ? rec_->world->ColliderBounds(this) : Bounds{}; }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (!rec_) {
    // Clears what an earlier query left in the caller's hit.
    hit = RaycastHit{};
    return false;
  }
  return rec_->world->RaycastOne(this, ray, maxDistance, hit);
}

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.get();
  return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
  Collider* c = collider.get();
  if (!c) return nullptr;
  Rigidbody* rb = c->attachedRigidbody();
  return rb ? rb->transform() : c->transform();
}

ContactPoint Collision::GetContact(int i) const {
  if (i < 0 || i >= contactCount()) {
    Log::Error("Collision::GetContact: index " + std::to_string(i) + " out of range (" +
               std::to_string(contactCount()) + " contacts)");
    return {};
  }
  return contacts[static_cast<size_t>(i)];
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices) {
  std::vector<uint32_t> kept;
  kept.reserve(indices.size());
  size_t dropped = 0;
  // Only whole triangles are read: with 7 indices the loop takes 0-2 and 3-5, then stops because 6
  // + 2 is not below 7.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] < vertices.size() && indices[i + 1] < vertices.size() && indices[i + 2] < vertices.size()) {
      kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
    } else {
      ++dropped;
    }
  }
  if (dropped) Log::Error("MeshCollider \"" + name() + "\": dropped " + std::to_string(dropped) + " triangles with indices out of range");
  if (indices.size() % 3) Log::Error("MeshCollider \"" + name() + "\": index count is not a multiple of 3");
  vertices_ = std::move(vertices);
  indices_ = std::move(kept);
  MarkShapeDirty();
}

void TerrainCollider::SetHeights(int samplesX, int samplesZ, std::vector<float> heights, const Vector3& size) {
  const bool ok = samplesX >= 2 && samplesZ >= 2 &&
                  heights.size() >= static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ) && size.x > 0 &&
                  size.z > 0 && size.y >= 0;
  if (!ok) {
    Log::Error("TerrainCollider \"" + name() + "\": bad height grid (" + std::to_string(samplesX) + " x " +
               std::to_string(samplesZ) + ", " + std::to_string(heights.size()) + " values); it stays empty");
    // A zero sample count marks the grid as empty, and SampleHeight tests it before it indexes
    // heights_.
    samplesX_ = samplesZ_ = 0;
    heights_.clear();
  } else {
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    // Extra values are cut off, so a 3 x 2 grid given 8 heights keeps the first 6.
    heights.resize(static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ));
    for (float& h : heights) h = std::clamp(h, 0.0f, 1.0f);
    heights_ = std::move(heights);
    size_ = size;
  }
  MarkShapeDirty();
}

float TerrainCollider::SampleHeight(int i, int j) const {
  if (samplesX_ == 0) return transform()->position().y;
  i = std::clamp(i, 0, samplesX_ - 1);
  j = std::clamp(j, 0, samplesZ_ - 1);
  // Samples are stored row by row along x: with samplesX_ 3, sample (1, 1) is index 4. A height of
  // 0.5 with size_.y 20 and a y scale of -2 lies 20 above the object's position.
  return transform()->position().y +
         heights_[static_cast<size_t>(j) * static_cast<size_t>(samplesX_) + static_cast<size_t>(i)] * size_.y *
             std::fabs(transform()->lossyScale().y);
}

}  // namespace engine
