#pragma once
// The contact bookkeeping the 3D and the 2D world share, so that both keep the same
// rules for what a behaviour hears. Each step a world names the collider pairs that
// touch, in the order its library lists them; ContactPairs compares them with the pairs
// of the step before, queues enter, stay and exit reports, and delivers them once the
// world is done with its library. The rules:
//  - a pair is two colliders (the one with the lower instance id first), reported once a
//    step however many of their shapes or points touch;
//  - enters and stays come in the order the pairs were first met in the step, the exits
//    after them;
//  - a pair that turned from a collision into a trigger (or back) while touching exits
//    as the old kind just before it enters as the new one;
//  - a report goes to the behaviours of the collider's own object and then, when it is
//    another one, of the object holding its body; side A hears before side B;
//  - reports are delivered from a copy taken after the step, so a callback may destroy
//    anything: a side whose collider is gone gets no report and is named in none, and an
//    object or behaviour destroyed during delivery hears no more.
// It knows no physics library: each world names its collider, body and collision record
// types, what a touching pair gathers in a step (its Payload: contact points, impulse),
// and a FillContacts, found beside the Payload, that turns that into the record's points.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine::physics_common {

enum class ContactPhase { Enter = 0, Stay = 1, Exit = 2 };

// Whether anyone can hear about a collider's contacts: a behaviour on its own object or
// on the object holding its body. Pairs nobody hears are not kept at all.
inline bool HasListener(const GameObject* own, const GameObject* bodyOwner) {
  if (own->behaviourCount() > 0) return true;
  return bodyOwner && bodyOwner != own && bodyOwner->behaviourCount() > 0;
}

// One touching point as a world gathers it: the normal points towards the pair's first
// side and is turned round for the second side's report.
template <class Vec>
struct ContactSample {
  Vec point;
  Vec normalTowardsA;
  float separation;
};

// Behaviour's callbacks by phase; the overload follows the world's types.
inline void Report(Behaviour& b, ContactPhase phase, Collider* other) {
  static constexpr void (Behaviour::*calls[3])(Collider*) = {&Behaviour::OnTriggerEnter, &Behaviour::OnTriggerStay,
                                                             &Behaviour::OnTriggerExit};
  (b.*calls[static_cast<int>(phase)])(other);
}
inline void Report(Behaviour& b, ContactPhase phase, Collider2D* other) {
  static constexpr void (Behaviour::*calls[3])(Collider2D*) = {
      &Behaviour::OnTriggerEnter2D, &Behaviour::OnTriggerStay2D, &Behaviour::OnTriggerExit2D};
  (b.*calls[static_cast<int>(phase)])(other);
}
inline void Report(Behaviour& b, ContactPhase phase, const Collision& c) {
  static constexpr void (Behaviour::*calls[3])(const Collision&) = {
      &Behaviour::OnCollisionEnter, &Behaviour::OnCollisionStay, &Behaviour::OnCollisionExit};
  (b.*calls[static_cast<int>(phase)])(c);
}
inline void Report(Behaviour& b, ContactPhase phase, const Collision2D& c) {
  static constexpr void (Behaviour::*calls[3])(const Collision2D&) = {
      &Behaviour::OnCollisionEnter2D, &Behaviour::OnCollisionStay2D, &Behaviour::OnCollisionExit2D};
  (b.*calls[static_cast<int>(phase)])(c);
}

// `Col`, `Body` and `Collision` are the world's component and record types; `Payload`
// what a touching non-trigger pair gathers in a step, with beside it
//   void FillContacts(Collision&, const Payload&, bool sideA, const Ref<Col>& self,
//                     const Ref<Col>& other, const Ref<Body>& selfBody);
template <class Col, class Body, class Collision, class Payload>
class ContactPairs {
 public:
  // Starts a step's list; the last step's pairs stay for the comparison.
  void BeginStep() {
    cur_.clear();
    curIndex_.clear();
  }

  // `a` and `b` touch in this step. Returns the pair's index for payload(); `aFirst`
  // tells whether `a` is the pair's first side (the one normals point towards).
  size_t Touch(Col* a, Body* ra, Col* b, Body* rb, bool trigger, bool& aFirst) {
    aFirst = a->GetInstanceID() <= b->GetInstanceID();
    if (!aFirst) {
      std::swap(a, b);
      std::swap(ra, rb);
    }
    const Key key{a->GetInstanceID(), b->GetInstanceID()};
    auto [it, fresh] = curIndex_.try_emplace(key, cur_.size());
    if (fresh) cur_.push_back({key, a, b, ra, rb, trigger, {}});
    return it->second;
  }
  Payload& payload(size_t pair) { return cur_[pair].payload; }

  // Turns this step's pairs, against the last step's, into queued reports.
  void EndStep() {
    events_.clear();
    for (Cur& c : cur_) {
      auto prev = prev_.find(c.key);
      ContactPhase phase = prev != prev_.end() ? ContactPhase::Stay : ContactPhase::Enter;
      if (prev != prev_.end() && prev->second.trigger != c.trigger) {
        events_.push_back(ExitOf(prev->second));
        phase = ContactPhase::Enter;
      }
      Event e{phase, c.trigger, c.a, c.b, c.ra, c.rb, {}};
      if (!c.trigger) e.payload = std::move(c.payload);
      events_.push_back(std::move(e));
    }
    for (auto& [key, p] : prev_)
      if (!curIndex_.count(key)) events_.push_back(ExitOf(p));
    prev_.clear();
    for (const Cur& c : cur_) prev_.emplace(c.key, Prev{c.a, c.b, c.ra, c.rb, c.trigger});
  }

  // Calls the behaviours with the queued reports. Callbacks may destroy anything, add
  // or remove colliders and step nothing: the queue is taken out first.
  void Deliver() {
    if (events_.empty()) return;
    std::vector<Event> events;
    events.swap(events_);
    for (const Event& e : events) {
      DeliverSide(e, true);
      DeliverSide(e, false);
    }
    events.clear();
    if (events_.empty()) events_.swap(events);  // keep the room for the next step
  }

  // Pairs touching after the last step.
  int count() const { return static_cast<int>(prev_.size()); }
  bool empty() const { return prev_.empty(); }

 private:
  struct Key {
    uint64_t a, b;
    bool operator==(const Key& o) const { return a == o.a && b == o.b; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
  };
  struct Cur {
    Key key;
    Col* a;
    Col* b;
    Body* ra;
    Body* rb;
    bool trigger;
    Payload payload;
  };
  // Checked references: a side destroyed before the next step reads as empty.
  struct Prev {
    Ref<Col> a, b;
    Ref<Body> ra, rb;
    bool trigger = false;
  };
  struct Event {
    ContactPhase phase;
    bool trigger;
    Ref<Col> a, b;
    Ref<Body> ra, rb;
    Payload payload;
  };

  static Event ExitOf(const Prev& p) { return {ContactPhase::Exit, p.trigger, p.a, p.b, p.ra, p.rb, {}}; }

  void DeliverSide(const Event& e, bool sideA) {
    const Ref<Col>& self = sideA ? e.a : e.b;
    const Ref<Col>& other = sideA ? e.b : e.a;
    const Ref<Body>& selfBody = sideA ? e.ra : e.rb;
    const Ref<Body>& otherBody = sideA ? e.rb : e.ra;
    if (!self || !other) return;  // a destroyed side gets no report and is no report
    Ref<GameObject> targets[2] = {self->gameObject(), nullptr};
    if (selfBody && selfBody->gameObject() != self->gameObject()) targets[1] = selfBody->gameObject();

    Collision col;
    if (!e.trigger) {
      col.collider = other;
      col.rigidbody = otherBody;
      GameObject* og = otherBody ? otherBody->gameObject() : other->gameObject();
      col.gameObject = og;
      col.transform = og->transform();
      FillContacts(col, e.payload, sideA, self, other, selfBody);
      using Velocity = decltype(col.relativeVelocity);
      col.relativeVelocity =
          (selfBody ? selfBody->velocity() : Velocity{}) - (otherBody ? otherBody->velocity() : Velocity{});
    }

    for (const Ref<GameObject>& target : targets) {
      GameObject* go = target.get();
      if (!go || !go->activeInHierarchy()) continue;
      // Taken before the first call: a callback may add or destroy components.
      std::vector<Ref<Behaviour>> behaviours;
      for (auto& comp : go->components())
        if (auto* beh = dynamic_cast<Behaviour*>(comp.get())) behaviours.emplace_back(beh);
      for (const Ref<Behaviour>& ref : behaviours) {
        Behaviour* beh = ref.get();
        Col* o = other.get();
        if (!beh || !o || beh->IsDestroyRequested()) continue;
        if (e.trigger)
          Report(*beh, e.phase, o);
        else
          Report(*beh, e.phase, col);
      }
    }
  }

  std::vector<Cur> cur_;
  std::unordered_map<Key, size_t, KeyHash> curIndex_;
  std::unordered_map<Key, Prev, KeyHash> prev_;
  std::vector<Event> events_;
};

}  // namespace engine::physics_common
