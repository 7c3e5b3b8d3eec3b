#pragma once
// The records a physics world keeps beside its components, one per registered collider
// or body. Each record knows its place in the list, so removing one (the last takes its
// place) costs the same in a crowded scene as in an empty one. The component holds a
// plain pointer to its record, its `slot`, which Add sets and Remove clears; the world,
// the component's friend, hands it in.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::physics_common {

template <class Rec>
class Records {
 public:
  // A fresh record for the component whose pointer is `slot`; null when it has one.
  Rec* Add(Rec*& slot) {
    if (slot) return nullptr;
    auto rec = std::make_unique<Rec>();
    rec->index = list_.size();
    slot = rec.get();
    list_.push_back(std::move(rec));
    return slot;
  }
  // Frees the record `slot` points at and clears `slot`.
  void Remove(Rec*& slot) {
    const size_t idx = slot->index;
    slot = nullptr;
    if (idx != list_.size() - 1) {
      list_[idx] = std::move(list_.back());
      list_[idx]->index = idx;
    }
    list_.pop_back();
  }

  auto begin() { return list_.begin(); }
  auto end() { return list_.end(); }
  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }
  size_t size() const { return list_.size(); }

 private:
  std::vector<std::unique_ptr<Rec>> list_;
};

// A body joined `go`: the colliders at and below it may belong to it now, so each record
// (found through `recOf`, as the component's pointer is the world's to read) looks for
// its owner again at the next flush.
template <class ColliderT, class RecOf>
void MarkOwnersBelow(GameObject* go, RecOf recOf) {
  for (ColliderT* c : go->GetComponentsInChildren<ColliderT>(true))
    if (auto* rec = recOf(c)) rec->ownerDirty = true;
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
