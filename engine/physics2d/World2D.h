#pragma once
// Private to engine/physics2d: the Box2D world behind Physics2DSystem and the records
// that tie components to Box2D bodies and fixtures.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2DTypes.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics_common/ContactPairs.h"
#include "engine/physics_common/LayerMatrix.h"
#include "engine/physics_common/Records.h"

namespace engine::physics2d_detail {

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

struct BodyRec;
class World;

// What a touching pair of colliders gathers in a step, for its collision reports.
struct ContactPayload {
  std::vector<physics_common::ContactSample<Vector2>> points;
};
void FillContacts(Collision2D& col, const ContactPayload& p, bool sideA, const Ref<Collider2D>& self,
                  const Ref<Collider2D>& other, const Ref<Rigidbody2D>& selfBody);

struct ColliderRec : physics_common::ColliderRecord<World, Collider2D, BodyRec> {
  using ColliderRecord::ColliderRecord;
  b2Body* ownBody = nullptr;  // the static body of a collider without a Rigidbody2D
  std::vector<b2Fixture*> fixtures;
  Matrix4x4 placedWith;  // collider-to-body matrix the fixtures were built with
  int layerSeen = 0;     // the layer its fixtures are filtered with
};

struct BodyRec : physics_common::BodyRecord<Rigidbody2D> {
  using BodyRecord::BodyRecord;
  b2Body* body = nullptr;
  std::vector<ColliderRec*> colliders;
  bool dirty = true;  // mass needs working out again
  bool hasMovePos = false, hasMoveRot = false;
  Vector2 movePos;
  float moveRot = 0;
  bool movedThisStep = false;
  b2Vec2 pinned;
};

class World {
 public:
  explicit World(Engine& engine);
  ~World();

  Vector2 gravity() const { return gravity_; }
  void SetGravity(Vector2 g);
  bool queriesHitTriggers = true;
  bool queriesStartInColliders = true;
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool LayersCollide(int a, int b) const { return layers_.Collide(a, b); }

  void Step(float dt);
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c);
  void MarkCollider(Collider2D* c);
  // Builds the bodies and fixtures of what changed since the last step.
  void Flush();

  void AddBody(Rigidbody2D* rb);
  void RemoveBody(Rigidbody2D* rb);
  void ApplyBodySettings(BodyRec& b);
  // Works the body's mass and inertia out again from its fixtures and its set mass.
  void ApplyMass(BodyRec& b);

  RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int mask);
  std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance, int mask);
  std::vector<Collider2D*> OverlapPoint(Vector2 p, int mask, bool firstOnly);
  Collider2D* OverlapCircle(Vector2 p, float r, int mask);
  bool ColliderContains(const Collider2D* c, Vector2 p);

  bool FixtureMayCollide(const b2Fixture* a, const b2Fixture* b) const;
  bool AcceptForQuery(const ColliderRec* c, int mask) const;
  b2World& box2d() { return *world_; }

 private:
  BodyRec* FindOwner(Collider2D* c) const;
  void DestroyFixtures(ColliderRec& c);
  void BuildFixtures(ColliderRec& c);
  Matrix4x4 ColliderToBody(const ColliderRec& c) const;
  b2Body* BodyOf(const ColliderRec& c) const { return c.owner ? c.owner->body : c.ownBody; }
  void SyncIn(float dt);
  void SyncOut();
  void GatherContacts();
  bool HasListener(ColliderRec* c);
  static ColliderRec* RecOf(const b2Fixture* f) {
    return reinterpret_cast<ColliderRec*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
  }

  std::unique_ptr<b2World> world_;
  std::unique_ptr<b2ContactFilter> filter_;
  physics_common::Records<BodyRec> bodies_;
  physics_common::Records<ColliderRec> colliders_;
  bool structureDirty_ = false;
  Vector2 gravity_{0, -9.81f};
  physics_common::LayerMatrix layers_;
  float lastDt_ = 0.02f;
  uint64_t stepCount_ = 0;
  // Some collider's or body's object had a behaviour at the start of the step. Without
  // one, and with no pair left from the last step, there is nothing to report and the
  // contact list is not walked at all.
  bool mayHaveListeners_ = true;

  physics_common::ContactPairs<Collider2D, Rigidbody2D, Collision2D, ContactPayload> pairs_;
};

World& WorldOf(const Component* c);

// Body pose from a Transform: x, y and the turn about z.
float AngleOf(const Quaternion& q);

}  // namespace engine::physics2d_detail
