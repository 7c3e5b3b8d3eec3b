#pragma once
// The records a physics world keeps beside its components, one per registered collider
// or body. Each record knows its place in the list, so removing one (the last takes its
// place) costs the same in a crowded scene as in an empty one. The component holds a
// plain pointer to its record, its `slot`, which Add sets and Drop clears; the world,
// the component's friend, hands it in.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::physics_common {

// What a collider's record holds in either world, and what the helpers below use: the
// world, the component and its transform (fixed for the component's lifetime), its place
// in the list, the body it belongs to and the parent it last looked for that body under.
template <class World, class Col, class BodyRec>
struct ColliderRecord {
  ColliderRecord(World* w, Col* c) : world(w), col(c), t(c->transform()) {}
  World* world;
  Col* col;
  Transform* t;
  size_t index = 0;
  BodyRec* owner = nullptr;
  Transform* parentSeen = nullptr;
  bool ownerDirty = true;
  bool shapeDirty = true;
};

// What a body's record holds in either world: the component, its transform and its
// place in the list.
template <class Body>
struct BodyRecord {
  explicit BodyRecord(Body* b) : rb(b), t(b->transform()) {}
  Body* rb;
  Transform* t;
  size_t index = 0;
};

template <class Rec>
class Records {
 public:
  // A fresh record, made from `args`, for the component whose pointer is `slot`; null
  // when it has one.
  template <class... Args>
  Rec* Add(Rec*& slot, Args&&... args) {
    if (slot) return nullptr;
    auto rec = std::make_unique<Rec>(std::forward<Args>(args)...);
    rec->index = list_.size();
    slot = rec.get();
    list_.push_back(std::move(rec));
    return slot;
  }
  // Lets `undo` take down what the world built for the component's record, then frees
  // the record and clears `slot`. False when the component has none.
  template <class Undo>
  bool Drop(Rec*& slot, Undo&& undo) {
    if (!slot) return false;
    undo(*slot);
    Remove(slot);
    return true;
  }

  auto begin() { return list_.begin(); }
  auto end() { return list_.end(); }
  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }
  size_t size() const { return list_.size(); }

 private:
  // The last record takes the freed one's place.
  void Remove(Rec*& slot) {
    const size_t idx = slot->index;
    slot = nullptr;
    if (idx != list_.size() - 1) {
      list_[idx] = std::move(list_.back());
      list_[idx]->index = idx;
    }
    list_.pop_back();
  }

  std::vector<std::unique_ptr<Rec>> list_;
};

// A body joined its object: a record for it (made from the body), and the colliders at
// and below the object, which may belong to it now, look for their owner again at the
// next flush (their records found through `recOf`, as the components' pointers are the
// world's to read). False when the body had a record already.
template <class ColliderT, class Rec, class BodyT, class RecOf>
bool AddBodyRecord(Records<Rec>& bodies, Rec*& slot, BodyT* body, RecOf recOf) {
  if (!bodies.Add(slot, body)) return false;
  for (ColliderT* c : body->gameObject()->template GetComponentsInChildren<ColliderT>(true))
    if (auto* rec = recOf(c)) rec->ownerDirty = true;
  return true;
}

// The record of the nearest body at or above `t` that the world knows (read through
// `recOf`): the body a collider there belongs to.
template <class BodyT, class RecOf>
auto BodyAbove(Transform* t, RecOf recOf) -> decltype(recOf(static_cast<BodyT*>(nullptr))) {
  for (; t; t = t->parent())
    for (auto& comp : t->gameObject()->components())
      if (auto* rb = dynamic_cast<BodyT*>(comp.get()))
        if (auto* rec = recOf(rb)) return rec;
  return nullptr;
}

// Marks the collider record to look for its body again when its object has moved to
// another parent since it last looked; true then.
template <class Rec>
bool MarkIfReparented(Rec& c) {
  if (c.t->parent() == c.parentSeen) return false;
  c.ownerDirty = true;
  return true;
}

// True, taking the mark off, when the collider record is to look for its body again. It
// remembers the parent it looked under: a later reparenting marks it again.
template <class Rec>
bool TakeOwnerMark(Rec& c) {
  if (!c.ownerDirty) return false;
  c.ownerDirty = false;
  c.parentSeen = c.col->transform()->parent();
  return true;
}

}  // namespace engine::physics_common
