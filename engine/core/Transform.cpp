#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

// A transform whose world cache is stale has a stale subtree too (a child's world is
// only ever worked out after its parent's), and while its change flag is set the whole
// subtree's flags are set unless one was cleared since, which ClearHasChanged records on
// the way up. So a move of a transform that is already dirty, changed and has no cleared
// flag below touches nothing else: an animated bone chain costs one visit per bone a
// frame instead of a walk over every child of every bone written.
void Transform::MarkDirty() {
  if (worldDirty_ && hasChanged_ && !changeClearedBelow_) return;
  if (flat_ && flat_->shape == shape_) {
    MarkDirtyFlat();
    return;
  }
  // A walk that went far is worth a flat list: a creature's root moved by the physics
  // every step would otherwise follow its whole hierarchy pointer by pointer, one cache
  // miss after another.
  if (MarkDirtyWalk() >= 16) BuildFlat();
}

int Transform::MarkDirtyWalk() {
  if (worldDirty_ && hasChanged_ && !changeClearedBelow_) return 1;
  worldDirty_ = true;
  hasChanged_ = true;
  changeClearedBelow_ = false;
  // The children are usually out of the caches: asking for all of them first lets
  // their loads overlap instead of following one another down the walk.
  for (Transform* c : children_) __builtin_prefetch(&c->localPosition_, 1);
  int visited = 1;
  for (Transform* c : children_) visited += c->MarkDirtyWalk();
  return visited;
}

void Transform::BuildFlat() {
  if (!flat_) flat_ = std::make_unique<FlatSubtree>();
  flat_->shape = shape_;
  auto& nodes = flat_->nodes;
  nodes.clear();
  auto add = [&nodes](auto&& self, Transform* t) -> void {
    size_t at = nodes.size();
    nodes.emplace_back(t, 0);
    for (Transform* c : t->children_) self(self, c);
    nodes[at].second = static_cast<uint32_t>(nodes.size());
  };
  add(add, this);
}

void Transform::MarkDirtyFlat() {
  // The same marking as the walk: a transform already dirty and changed, with no
  // cleared flag below, has its subtree marked too and is stepped over whole.
  const auto& nodes = flat_->nodes;
  const size_t n = nodes.size();
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < n && i < kAhead; ++i) __builtin_prefetch(&nodes[i].first->localPosition_, 1);
  size_t i = 0;
  while (i < n) {
    for (size_t k = i + kAhead; k < i + kAhead + 2 && k < n; ++k) __builtin_prefetch(&nodes[k].first->localPosition_, 1);
    Transform* t = nodes[i].first;
    if (i > 0 && t->worldDirty_ && t->hasChanged_ && !t->changeClearedBelow_) {
      i = nodes[i].second;
      continue;
    }
    t->worldDirty_ = true;
    t->hasChanged_ = true;
    t->changeClearedBelow_ = false;
    ++i;
  }
}

void Transform::ClearHasChanged() {
  if (!hasChanged_) return;
  hasChanged_ = false;
  for (Transform* p = parent_; p && p->hasChanged_ && !p->changeClearedBelow_; p = p->parent_)
    p->changeClearedBelow_ = true;
}

namespace {
// The product of two affine matrices (bottom rows 0 0 0 1, as every TRS is): the
// general product's terms with the bottom row's zeros and one are left out.
void MultiplyAffine(const Matrix4x4& a, const Matrix4x4& b, Matrix4x4& out) {
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 3; ++row) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += a.at(row, k) * b.at(k, c);
      out.at(row, c) = c == 3 ? s + a.at(row, 3) : s;
    }
  out.at(3, 0) = out.at(3, 1) = out.at(3, 2) = 0;
  out.at(3, 3) = 1;
}
}  // namespace

void Transform::UpdateWorld() const {
  if (!worldDirty_) return;
  if (parent_) {
    parent_->UpdateWorld();
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
    MultiplyAffine(parent_->localToWorld_, Matrix4x4::TRS(localPosition_, localRotation_, localScale_), localToWorld_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    localToWorld_ = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  }
  worldDirty_ = false;
}

Vector3 Transform::position() const {
  UpdateWorld();
  return {localToWorld_.at(0, 3), localToWorld_.at(1, 3), localToWorld_.at(2, 3)};
}
Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}
Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}
const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return localToWorld_;
}

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
void Transform::SetRotation(const Quaternion& q) {
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}
void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = q.normalized();
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return localToWorldMatrix().inverse().MultiplyPoint3x4(p);
}
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return localToWorldMatrix().inverse().MultiplyVector(v);
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
  if (relativeTo == Space::World)
    SetPosition(position() + delta);
  else
    SetPosition(position() + TransformDirection(delta));
}
void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
  Quaternion q = Quaternion::Euler(eulers);
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}
void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
  else
    SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quaternion::AngleAxis(angle, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}
void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 d = target - position();
  if (d.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_) {
    if (p == this) {
      Log::Error("SetParent: " + gameObject()->name() + " cannot become a child of its own descendant");
      return;
    }
  }
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  GameObject* go = gameObject();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_->NoteDescendantLeft();
  } else if (newParent) {
    // Leaving root level: the object now belongs to the new parent's scene.
  }
  int oldScene = go->sceneIndex();
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->NoteDescendantJoined();
  }
  else go->scene_ = oldScene;
  if (worldPositionStays) {
    if (parent_) {
      localRotation_ = (Quaternion::Inverse(parent_->rotation()) * wr).normalized();
      localPosition_ = parent_->InverseTransformPoint(wp);
      Vector3 ps = parent_->lossyScale();
      localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  worldDirty_ = false;  // force the subtree walk in MarkDirty
  MarkDirty();
  go->UpdateActiveInHierarchy(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("Transform child out of bounds: " + std::to_string(index) + " on " + gameObject()->name());
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (!c->gameObject()->IsDestroyRequested() && c->gameObject()->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->gameObject()->name() == name) return c;
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

bool Transform::IsChildOf(const Transform* p) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == p) return true;
  return false;
}

std::string Transform::GetPath() const {
  std::string path = gameObject()->name();
  for (const Transform* t = parent_; t; t = t->parent_) path = t->gameObject()->name() + "/" + path;
  return path;
}

}  // namespace engine
