#pragma once
// Private to engine/physics: the Bullet world behind PhysicsSystem and the records that
// tie components to Bullet objects. Nothing outside this folder includes it.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics_common/ContactPairs.h"
#include "engine/physics_common/LayerMatrix.h"
#include "engine/physics_common/Records.h"

class btHeightfieldTerrainShape;

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

struct BodyRec;
struct ColliderRec;

// Rays longer than this are cut: float precision is gone long before.
inline constexpr float kMaxRayLengthForQueries = 1e5f;

// What a Bullet collision object stands for; its user pointer.
enum class ProxyKind { Body, Static, Trigger };
struct ProxyInfo {
  ProxyKind kind = ProxyKind::Static;
  BodyRec* body = nullptr;        // Body: the body; Trigger: the body it rides on, if any
  ColliderRec* single = nullptr;  // Static, Trigger, and a Body with one direct shape
};

class World;

// What a touching pair of colliders gathers in a step, for its collision reports.
struct ContactPayload {
  std::vector<physics_common::ContactSample<btVector3>> points;
  btVector3 impulse{0, 0, 0};
};
void FillContacts(Collision& col, const ContactPayload& p, bool sideA, const Ref<Collider>& self,
                  const Ref<Collider>& other, const Ref<Rigidbody>& selfBody);

struct ColliderRec : physics_common::ColliderRecord<World, Collider, BodyRec> {
  using ColliderRecord::ColliderRecord;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  std::vector<float> heightData;
  btTransform shapeOffset = btTransform::getIdentity();  // shape in the collider object's frame
  float volume = 1;
  std::unique_ptr<btRigidBody> object;  // own object when static or a trigger
  ProxyInfo info;
  btTransform localToBody = btTransform::getIdentity();  // collider object in the body object's frame
  Vector3 scaleSeen{1, 1, 1};
  int child = -1;  // index in the owner's compound
  bool inWorld = false;
  bool isTrigger = false;  // as built
};

struct BodyRec : physics_common::BodyRecord<Rigidbody> {
  using BodyRecord::BodyRecord;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderRec*> solids;    // every non-trigger collider it owns
  std::vector<ColliderRec*> children;  // those with a shape, in compound child order
  std::vector<ColliderRec*> triggers;
  ProxyInfo info;
  Vector3 com;  // body frame origin in the object's local space
  bool direct = false;
  bool dirty = true;
  bool inWorld = false;
  uint32_t layerBits = 0;    // layers of its solid colliders
  uint32_t collideMask = 0;  // layers those collide with
  bool movedThisStep = false;
  Vector3 pendingAngularAccel;
  bool hasMovePos = false;
  bool hasMoveRot = false;
  Vector3 movePos;
  Quaternion moveRot;
  btVector3 pinnedPos;
  btQuaternion pinnedRot;
  btVector3 prePos;  // centre of mass before the step, for the depenetration limit
};

class World {
 public:
  explicit World(Engine& engine);
  ~World();

  void Step(float dt);
  // Builds what changed since the last step (new, removed, reshaped colliders). Asked
  // by every query, so the nothing-changed case costs one test.
  void Flush() {
    if (structureDirty_) FlushStructure();
  }
  // Moves the world's objects to where their Transforms are now, without stepping.
  void SyncTransforms();

  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  // The collider's shape or the body's mass changed: rebuilt at the next flush.
  void MarkColliderShape(Collider* c);
  void MarkBody(Rigidbody* rb);
  // Settings that only need the Bullet flags refreshed, no rebuild.
  void ApplyBodySettings(BodyRec& b);

  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);
  bool queriesHitTriggers = true;
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool LayersCollide(int a, int b) const { return layers_.Collide(a, b); }

  struct RayQuery {
    btVector3 from, to;
    float length = 0;  // |to - from|
    int layerMask = ~0;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
  };
  // The closest hit; clears `hit` on a miss.
  bool RaycastClosest(const RayQuery& q, RaycastHit& hit);
  std::vector<RaycastHit> RaycastAll(const RayQuery& q);
  bool SphereCast(const RayQuery& q, float radius, RaycastHit& hit);
  std::vector<Collider*> OverlapSphere(const Vector3& c, float r, int mask, QueryTriggerInteraction t);
  bool RaycastOne(const Collider* c, const Ray& ray, float maxDistance, RaycastHit& hit);
  Bounds ColliderBounds(const Collider* c);

  // Filters shared by the broadphase, the narrowphase and the contact report.
  bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b, bool checkLayers) const;
  bool ColliderPairAllowed(const ColliderRec* a, const ColliderRec* b) const;
  ColliderRec* Resolve(const btCollisionObject* o, int childIndex) const;
  bool HitsTriggers(QueryTriggerInteraction t) const {
    return t == QueryTriggerInteraction::Collide || (t == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
  }
  bool AcceptForQuery(const ColliderRec* c, int layerMask, bool triggers) const;

  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int activeBodyCount() const;
  int contactPairCount() const { return pairs_.count(); }
  btDiscreteDynamicsWorld& bullet() { return *world_; }

 private:
  void FlushStructure();
  BodyRec* FindOwner(Collider* c) const;
  void Attach(ColliderRec& c, BodyRec* owner);
  void Detach(ColliderRec& c);
  void BuildShape(ColliderRec& c);
  void RebuildBody(BodyRec& b);
  void RemoveBodyFromWorld(BodyRec& b);
  void BuildOwnObject(ColliderRec& c);
  void RemoveOwnObject(ColliderRec& c);
  void PlaceAttachedTrigger(ColliderRec& c, const btTransform& bodyObjectWorld);
  btTransform ObjectWorld(const Transform* t) const;
  btTransform BodyObjectWorld(const BodyRec& b) const;
  void DetectChanges();
  // Takes moved Transforms into the world; with `consumeMoves` also the pending
  // MovePosition/MoveRotation of this step.
  void SyncIn(bool consumeMoves);
  void ApplyDrag(float dt);
  void GatherContacts();
  void SyncOut(float dt);
  bool HasListener(ColliderRec* c);
  void AddToWorld(btRigidBody* body);

  Engine& engine_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btEmptyShape emptyShape_;

  physics_common::Records<BodyRec> bodies_;
  physics_common::Records<ColliderRec> colliders_;
  bool structureDirty_ = false;
  uint64_t stepCount_ = 0;
  Vector3 gravity_{0, -9.81f, 0};
  physics_common::LayerMatrix layers_;

  physics_common::ContactPairs<Collider, Rigidbody, Collision, ContactPayload> pairs_;
};

World& WorldOf(const Component* c);

}  // namespace engine::physics_detail
