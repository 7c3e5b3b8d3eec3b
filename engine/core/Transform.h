#pragma once
// Position, rotation and scale of a GameObject, and the object hierarchy. World values
// are cached and recomputed lazily when a parent moved.
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };

class alignas(64) Transform final : public Component {
 public:
  // World space.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  // Parent space.
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
  void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up()) {
    if (target) LookAt(target->position(), worldUp);
  }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Keeps the world pose when `worldPositionStays`, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  // Null (with an error in the log) when the index is out of range.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // A child by name, or a path of names separated by '/' ("root/pelvis/thigh_L"),
  // searched below this transform; inactive children count. Null when absent.
  Transform* Find(std::string_view path) const;
  // Depth-first search of the whole subtree by name.
  Transform* FindDeep(std::string_view name) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* parent) const;
  // The path of names from the root ("Anky/root/pelvis").
  std::string GetPath() const;
  // Moves each time a transform leaves this one's subtree (reparented away or
  // destroyed), so a cache of pointers into the subtree knows when to check itself.
  uint32_t descendantsLeft() const { return descendantsLeft_; }
  // A hint that the local pose is about to be written (the change flags and the local
  // pose share one cache line); it changes nothing.
  void PrefetchLocalPose() const { __builtin_prefetch(&localPosition_, 1); }

  // True whenever this transform or a parent moved since the flag was last cleared;
  // the physics sync clears it on the transforms it has taken in.
  bool hasChanged() const { return hasChanged_; }
  void ClearHasChanged();

 private:
  friend class GameObject;
  friend class Engine;
  // The subtree in depth-first order, each entry with the index just past its own
  // subtree, kept for transforms with big subtrees while their shape holds.
  struct FlatSubtree {
    uint32_t shape = 0;
    std::vector<std::pair<Transform*, uint32_t>> nodes;
  };
  void MarkDirty();
  // Returns how many transforms the walk visited.
  int MarkDirtyWalk();
  void MarkDirtyFlat();
  void BuildFlat();
  void UpdateWorld() const;
  void NoteDescendantLeft() {
    for (Transform* t = this; t; t = t->parent_) {
      ++t->descendantsLeft_;
      ++t->shape_;
    }
  }
  void NoteDescendantJoined() {
    for (Transform* t = this; t; t = t->parent_) ++t->shape_;
  }

  // Laid out for a crowd, where every pass over the creatures finds their transforms
  // out of the caches: the object starts on a cache line, and what a bone write and the
  // dirty marking touch (change flags, local position and rotation, the children's
  // range) share the second line; the world cache fills the last two.
  bool hasChanged_ = true;
  // Some transform below has had its change flag cleared while this one's was set, so
  // the next move must walk down to set it again.
  bool changeClearedBelow_ = false;
  mutable bool worldDirty_ = true;
  uint32_t descendantsLeft_ = 0;
  Vector3 localPosition_;
  Quaternion localRotation_;
  std::vector<Transform*> children_;
  Transform* parent_ = nullptr;
  Vector3 localScale_{1, 1, 1};
  mutable Vector3 worldScale_{1, 1, 1};
  mutable Quaternion worldRotation_;
  // The world position is its last column.
  mutable Matrix4x4 localToWorld_;
  // Moves whenever a transform joins or leaves the subtree.
  uint32_t shape_ = 0;
  std::unique_ptr<FlatSubtree> flat_;
};

}  // namespace engine
