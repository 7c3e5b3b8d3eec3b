// Ray, sweep and overlap queries of the Bullet world.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/physics/World.h"

namespace engine::physics_detail {

namespace {

const ProxyInfo* InfoOf(const btCollisionObject* o) { return static_cast<const ProxyInfo*>(o->getUserPointer()); }

// Cheap rejection before Bullet looks at the shapes. Compound bodies are judged per
// child when a hit comes in, since their children may sit on other layers.
bool ProxyMayPass(const btBroadphaseProxy* proxy, int mask, bool triggers) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  const ProxyInfo* i = InfoOf(o);
  if (!i) return false;
  if (i->kind == ProxyKind::Trigger && !triggers) return false;
  if (i->single && !(static_cast<uint32_t>(mask) & (1u << (i->single->col->gameObject()->layer() & 31)))) return false;
  return true;
}

int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// What a ray reported: the collider it names, or null when the query's layers or
// trigger setting leave it out, and the triangle (-1 for a compound's child, whose
// slot holds the child's index instead).
struct RayCandidate {
  ColliderRec* c;
  int triangle;
};
inline RayCandidate Judge(const World* world, const btCollisionWorld::LocalRayResult& r, int mask, bool triggers) {
  const ProxyInfo* info = InfoOf(r.m_collisionObject);
  // An object of one collider passed the layer and trigger test in needsCollision
  // already; only a compound body's child is judged here.
  if (info && info->single) return {info->single, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1};
  ColliderRec* c = world->Resolve(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
  return {world->AcceptForQuery(c, mask, triggers) ? c : nullptr, -1};
}

inline btVector3 WorldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  return normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
}

// Everything of a hit but its collider.
inline void FillGeometry(const btVector3& from, const btVector3& to, float length, float fraction, btVector3 normal,
                         int tri, RaycastHit& hit) {
  hit.point = FromBt(from.lerp(to, fraction));
  // Bullet's ray normals come normalized; anything else is put right here.
  const float n2 = normal.length2();
  if (n2 > 0 && std::fabs(n2 - 1) > 1e-4f) normal /= std::sqrt(n2);
  hit.normal = FromBt(normal);
  hit.distance = length * fraction;
  hit.triangleIndex = tri;
}

void FillHit(const ColliderRec* c, const btVector3& from, const btVector3& to, float length, float fraction,
             btVector3 normal, int tri, RaycastHit& hit) {
  FillGeometry(from, to, length, fraction, normal, tri, hit);
  hit.collider = c->col;
}

// The nearest accepted hit.
struct ClosestRay final : btCollisionWorld::RayResultCallback {
  const World* world;
  int mask;
  bool triggers;
  ColliderRec* best = nullptr;
  float fraction = 1;
  btVector3 normal{0, 0, 0};
  int triangle = -1;

  ClosestRay(const World* w, int m, bool t) : world(w), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const RayCandidate k = Judge(world, r, mask, triggers);
    if (!k.c || (best && !(r.m_hitFraction < fraction))) return m_closestHitFraction;
    best = k.c;
    fraction = r.m_hitFraction;
    normal = WorldNormal(r, normalInWorldSpace);
    triangle = k.triangle;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

// Every accepted hit, in the order Bullet reports them.
struct AllRays final : btCollisionWorld::RayResultCallback {
  const World* world;
  int mask;
  bool triggers;
  struct Hit {
    ColliderRec* c;
    float fraction;
    btVector3 normal;
    int triangle;
  };
  std::vector<Hit> hits;

  AllRays(const World* w, int m, bool t) : world(w), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const RayCandidate k = Judge(world, r, mask, triggers);
    if (k.c) hits.push_back({k.c, r.m_hitFraction, WorldNormal(r, normalInWorldSpace), k.triangle});
    return m_closestHitFraction;
  }
};

}  // namespace

bool World::RaycastClosest(const RayQuery& q, RaycastHit& hit) {
  Flush();
  ClosestRay cb(this, q.layerMask, HitsTriggers(q.triggers));
  world_->rayTest(q.from, q.to, cb);
  if (!cb.best) {
    // Every field, even when the collider the hit named has gone since (it reads empty,
    // but its point and distance are still there).
    hit = RaycastHit{};
    return false;
  }
  FillGeometry(q.from, q.to, q.length, cb.fraction, cb.normal, cb.triangle, hit);
  // A caller casting again with the same hit keeps its handle when it names the same
  // collider: no count to take and give back.
  if (hit.collider.get() != cb.best->col) hit.collider = cb.best->col;
  return true;
}

std::vector<RaycastHit> World::RaycastAll(const RayQuery& q) {
  std::vector<RaycastHit> out;
  Flush();
  AllRays cb(this, q.layerMask, HitsTriggers(q.triggers));
  world_->rayTest(q.from, q.to, cb);
  // One hit per collider: a mesh may report its front and its back.
  std::unordered_map<const ColliderRec*, size_t> nearest;
  for (size_t i = 0; i < cb.hits.size(); ++i) {
    auto [it, fresh] = nearest.emplace(cb.hits[i].c, i);
    if (!fresh && cb.hits[i].fraction < cb.hits[it->second].fraction) it->second = i;
  }
  for (auto& [c, i] : nearest) {
    RaycastHit h;
    FillHit(c, q.from, q.to, q.length, cb.hits[i].fraction, cb.hits[i].normal, cb.hits[i].triangle, h);
    out.push_back(std::move(h));
  }
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

bool World::SphereCast(const RayQuery& q, float radius, RaycastHit& hit) {
  hit = RaycastHit{};
  if (radius <= 0) return false;
  Flush();
  struct Sweep final : btCollisionWorld::ConvexResultCallback {
    const World* world;
    int mask;
    bool triggers;
    ColliderRec* best = nullptr;
    btVector3 normal, point;
    Sweep(const World* w, int m, bool t) : world(w), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyMayPass(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      ColliderRec* c = world->Resolve(r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo));
      if (!world->AcceptForQuery(c, mask, triggers)) return m_closestHitFraction;
      if (r.m_hitFraction < m_closestHitFraction || !best) {
        best = c;
        m_closestHitFraction = r.m_hitFraction;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
      }
      return m_closestHitFraction;
    }
  } cb(this, q.layerMask, HitsTriggers(q.triggers));
  btSphereShape sphere(radius);
  btTransform a(btQuaternion::getIdentity(), q.from), b(btQuaternion::getIdentity(), q.to);
  world_->convexSweepTest(&sphere, a, b, cb);
  if (!cb.best) return false;
  FillHit(cb.best, q.from, q.to, q.length, cb.m_closestHitFraction, cb.normal, -1, hit);
  hit.point = FromBt(cb.point);
  return true;
}

std::vector<Collider*> World::OverlapSphere(const Vector3& center, float r, int mask, QueryTriggerInteraction t) {
  std::vector<Collider*> out;
  if (r <= 0) return out;
  Flush();
  struct Overlap final : btCollisionWorld::ContactResultCallback {
    const World* world;
    const btCollisionObject* probe;
    int mask;
    bool triggers;
    std::vector<ColliderRec*> found;
    Overlap(const World* w, const btCollisionObject* p, int m, bool tr) : world(w), probe(p), mask(m), triggers(tr) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != probe && ProxyMayPass(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > 0) return 0;
      bool firstIsProbe = w0->getCollisionObject() == probe;
      const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
      int index = firstIsProbe ? index1 : index0;
      ColliderRec* c = world->Resolve(other, index);
      if (world->AcceptForQuery(c, mask, triggers) && std::find(found.begin(), found.end(), c) == found.end())
        found.push_back(c);
      return 0;
    }
  };
  btSphereShape sphere(r);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  Overlap cb(this, &probe, mask, HitsTriggers(t));
  world_->contactTest(&probe, cb);
  for (ColliderRec* c : cb.found) out.push_back(c->col);
  return out;
}

namespace {
// Where a collider's shape sits in the world right now.
bool ShapeWorld(const ColliderRec* c, btTransform& out) {
  if (c->object) {
    out = c->object->getWorldTransform();
    return true;
  }
  if (c->owner && c->owner->inWorld) {
    const BodyRec& b = *c->owner;
    if (b.direct) {
      out = b.body->getWorldTransform();
      return true;
    }
    if (b.compound && c->child >= 0) {
      out = b.body->getWorldTransform() * b.compound->getChildTransform(c->child);
      return true;
    }
  }
  return false;
}
}  // namespace

bool World::RaycastOne(const Collider* col, const Ray& ray, float maxDistance, RaycastHit& hit) {
  hit = RaycastHit{};
  Flush();
  ColliderRec* c = col->rec_;
  btTransform w;
  if (!c || !c->shape || !ShapeWorld(c, w)) return false;
  float len = std::min(maxDistance, kMaxRayLengthForQueries);
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + ray.direction * len);
  btCollisionObject probe;
  probe.setCollisionShape(c->shape.get());
  probe.setWorldTransform(w);
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  btCollisionWorld::rayTestSingle(fromT, toT, &probe, c->shape.get(), w, cb);
  if (!cb.hasHit()) return false;
  int tri = -1;
  FillHit(c, from, to, len, cb.m_closestHitFraction, cb.m_hitNormalWorld, tri, hit);
  return true;
}

Bounds World::ColliderBounds(const Collider* col) {
  Flush();
  ColliderRec* c = col->rec_;
  btTransform w;
  Bounds b;
  if (!c || !c->shape || !ShapeWorld(c, w)) return b;
  btVector3 mn, mx;
  c->shape->getAabb(w, mn, mx);
  b.SetMinMax(FromBt(mn), FromBt(mx));
  return b;
}

}  // namespace engine::physics_detail
