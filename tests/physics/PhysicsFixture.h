/*
 * Each test gets a new engine and an empty event list. Builders place shapes, LogOn attaches a
 * logging behaviour to an object, and stepping the engine makes physics call the logs, which
 * append to the one shared list in call order. Tests then count or search that list by kind and
 * receiver. Log entries and step counting derive the step number from the same fixed clock, so the
 * two can be compared. LogOn has to come before the steps whose events matter.
 */
#pragma once
// A headless engine whose frames are exactly one fixed step long, plus builders for
// the few shapes the physics tests need and a behaviour that logs every contact and
// trigger callback it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"

namespace physicstest {

using namespace engine;

struct ContactEvent {
  std::string kind;       // "CollisionEnter", "TriggerStay", ...
  std::string receiver;   // object whose behaviour got it
  std::string other;      // the other collider's object
  std::string otherBody;  // Collision::gameObject (empty for triggers)
  std::string thisPart;   // first contact's thisCollider object (collisions)
  // Fixed steps since the engine started, not since the test began to log.
  int step = 0;
  // Taken from the first contact point; it keeps its default value for triggers and for collisions
  // that list no points.
  Vector3 normal;
  int contacts = 0;
  Vector3 impulse;           // collisions
  Vector3 relativeVelocity;  // collisions
};

// The list and the engine are borrowed through plain pointers, so both must outlive this
// behaviour.
class ContactLog : public Behaviour {
 public:
  ContactLog(std::vector<ContactEvent>* log, Engine* engine) : log_(log), engine_(engine) {}
  void OnCollisionEnter(const Collision& c) override { AddCollision("CollisionEnter", c); }
  void OnCollisionStay(const Collision& c) override { AddCollision("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { AddCollision("CollisionExit", c); }
  void OnTriggerEnter(Collider* o) override { AddTrigger("TriggerEnter", o); }
  void OnTriggerStay(Collider* o) override { AddTrigger("TriggerStay", o); }
  void OnTriggerExit(Collider* o) override { AddTrigger("TriggerExit", o); }

 private:
  // Fixed time is a floating-point number, so the quotient can land just beside a whole number;
  // rounding turns 29.999 into 30 where a cast would give 29.
  int Step() const { return static_cast<int>(std::lround(engine_->time().fixedTime / engine_->time().fixedDeltaTime)); }
  void AddCollision(const char* kind, const Collision& c) {
    ContactEvent e;
    e.kind = kind;
    e.receiver = name();
    e.other = c.collider ? c.collider->name() : "";
    e.otherBody = c.gameObject ? c.gameObject->name() : "";
    e.contacts = c.contactCount();
    e.impulse = c.impulse;
    e.relativeVelocity = c.relativeVelocity;
    // A report may come without contact points, and reading the first one would then run past the
    // end; the part name stays empty.
    if (!c.contacts.empty()) {
      e.thisPart = c.contacts[0].thisCollider ? c.contacts[0].thisCollider->name() : "";
      e.normal = c.contacts[0].normal;
    }
    e.step = Step();
    log_->push_back(e);
  }
  void AddTrigger(const char* kind, Collider* o) {
    ContactEvent e;
    e.kind = kind;
    e.receiver = name();
    e.other = o ? o->name() : "<null>";
    e.step = Step();
    log_->push_back(e);
  }
  std::vector<ContactEvent>* log_;
  Engine* engine_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessSettings s;
    // A frame as long as the 0.02 s fixed step makes one Step call advance physics by one step.
    s.frameDelta = 0.02;
    engine = MakeHeadlessEngine(s);
  }
  // The list is declared after the engine and so would be destroyed before it. Dropping the engine
  // here removes the logs while the list they point to still exists.
  void TearDown() override { engine.reset(); }

  float dt() const { return engine->time().fixedDeltaTime; }
  int stepsDone() const { return static_cast<int>(std::lround(engine->time().fixedTime / dt())); }
  // Runs frames until `n` more fixed steps have happened.
  void Steps(int n) {
    int target = stepsDone() + n;
    // The guard caps the frames at 4n + 8, so Steps(10) gives up after 48 frames and cannot hang
    // if fixed time stands still.
    for (int guard = 0; stepsDone() < target && guard < n * 4 + 8; ++guard) engine->Step();
  }

  GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, bool body, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>()->SetSize(size);
    // Without a Rigidbody here or on a parent, the shape is a fixed obstacle.
    if (body) go->AddComponent<Rigidbody>();
    return go;
  }
  GameObject* Sphere(const std::string& name, const Vector3& pos, float radius, bool body, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(pos);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    if (body) go->AddComponent<Rigidbody>();
    return go;
  }
  // The argument is the height of the top surface: the slab is 1 m thick, so its centre lies half
  // a metre lower.
  GameObject* Floor(float y = 0) { return Box("Floor", {0, y - 0.5f, 0}, {100, 1, 100}, false); }
  std::vector<ContactEvent>& LogOn(GameObject* go) {
    go->AddComponent<ContactLog>(&events, engine.get());
    return events;
  }
  int Count(const std::string& kind, const std::string& receiver) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& e : events) n += e.kind == kind && e.receiver == receiver;
    return n;
  }

  std::unique_ptr<Engine> engine;
  std::vector<ContactEvent> events;
};

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol) {
  // A distance that is not a number fails this comparison, so broken vectors are reported as a
  // mismatch.
  if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ToString(a) << " is not within " << tol << " of " << ToString(b);
}

}  // namespace physicstest
