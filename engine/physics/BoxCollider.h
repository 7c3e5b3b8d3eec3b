#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box of `size` around `center`, both in the object's local space (scaled with it).
class BoxCollider final : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) { center_ = c; MarkShapeDirty(); }
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s) { size_ = s; MarkShapeDirty(); }

 private:
  Vector3 center_;
  Vector3 size_{1, 1, 1};
};

}  // namespace engine
