#pragma once
// Private to engine/physics2d: the Box2D world behind Physics2DSystem and the records
// that tie components to Box2D bodies and fixtures.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2DTypes.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace engine::physics2d_detail {

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

struct BodyRec;
class World;

struct ColliderRec {
  World* world = nullptr;
  Collider2D* col = nullptr;
  size_t index = 0;
  BodyRec* owner = nullptr;
  b2Body* ownBody = nullptr;  // the static body of a collider without a Rigidbody2D
  std::vector<b2Fixture*> fixtures;
  Transform* parentSeen = nullptr;
  Matrix4x4 placedWith;  // collider-to-body matrix the fixtures were built with
  int layerSeen = 0;
  bool ownerDirty = true;
  bool shapeDirty = true;
};

struct BodyRec {
  Rigidbody2D* rb = nullptr;
  size_t index = 0;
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

  void Step(float dt);
  void Flush();

  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c);
  void MarkCollider(Collider2D* c);
  void AddBody(Rigidbody2D* rb);
  void RemoveBody(Rigidbody2D* rb);
  void ApplyBodySettings(BodyRec& b);
  void ApplyMass(BodyRec& b);

  Vector2 gravity() const { return gravity_; }
  void SetGravity(Vector2 g);
  bool queriesHitTriggers = true;
  bool queriesStartInColliders = true;
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool LayersCollide(int a, int b) const { return (layerMatrix_[a & 31] >> (b & 31)) & 1u; }

  RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int mask);
  std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance, int mask);
  std::vector<Collider2D*> OverlapPoint(Vector2 p, int mask, bool firstOnly);
  Collider2D* OverlapCircle(Vector2 p, float r, int mask);
  bool ColliderContains(const Collider2D* c, Vector2 p);

  bool FixtureMayCollide(const b2Fixture* a, const b2Fixture* b) const;
  bool AcceptForQuery(const ColliderRec* c, int mask) const;
  b2World& box2d() { return *world_; }

 private:
  struct PairKey {
    uint64_t a, b;
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
  };
  struct PairKeyHash {
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
  };
  struct RawPoint {
    Vector2 point;
    Vector2 normalTowardsA;
    float separation;
  };
  struct CurPair {
    PairKey key;
    ColliderRec* a;
    ColliderRec* b;
    std::vector<RawPoint> points;
  };
  struct PrevPair {
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> ra, rb;
    bool trigger = false;
  };
  enum class EventKind { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    bool trigger;
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> ra, rb;
    std::vector<RawPoint> points;
  };

  BodyRec* FindOwner(Collider2D* c) const;
  void DestroyFixtures(ColliderRec& c);
  void BuildFixtures(ColliderRec& c);
  Matrix4x4 ColliderToBody(const ColliderRec& c) const;
  b2Body* BodyOf(const ColliderRec& c) const { return c.owner ? c.owner->body : c.ownBody; }
  void SyncIn(float dt);
  void SyncOut();
  void GatherContacts();
  void Deliver();
  void DeliverSide(const Event& e, bool sideA);
  bool HasListener(ColliderRec* c);
  static ColliderRec* RecOf(const b2Fixture* f) {
    return reinterpret_cast<ColliderRec*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
  }

  std::unique_ptr<b2World> world_;
  std::unique_ptr<b2ContactFilter> filter_;
  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<std::unique_ptr<ColliderRec>> colliders_;
  bool structureDirty_ = false;
  Vector2 gravity_{0, -9.81f};
  uint32_t layerMatrix_[32];
  float lastDt_ = 0.02f;
  uint64_t stepCount_ = 0;

  std::vector<CurPair> curPairs_;
  std::unordered_map<PairKey, size_t, PairKeyHash> curIndex_;
  std::unordered_map<PairKey, PrevPair, PairKeyHash> prevPairs_;
  std::vector<Event> events_;
};

World& WorldOf(const Component* c);

// Body pose from a Transform: x, y and the turn about z.
float AngleOf(const Quaternion& q);

}  // namespace engine::physics2d_detail
