/*
 * Keeps a Bullet world in step with the engine's colliders and rigidbodies. Component changes only
 * mark records; a flush then reassigns owners, rebuilds shapes and rebuilds bodies, in that order.
 * A step flushes, copies moved Transforms into Bullet, applies drag, simulates, gathers contacts,
 * writes poses back and delivers the collected pairs last. A collider with no body above it gets a
 * static object, a solid one under a body joins that body's shape, and a trigger under a body gets
 * an object that follows it. Bullet places a body at its centre of mass, so poses are shifted by
 * com both ways.
 */
#include "engine/physics/World.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"

namespace engine::physics_detail {

namespace {

// Points closer than this count as touching, as the usual engines' contact offset.
constexpr float kContactOffset = 0.01f;
// Overlaps deeper than this are being resolved, so the depenetration limit applies.
constexpr float kPenetrationSlop = 0.005f;

// Null for an object that carries no record, such as a query's probe; callers must check.
const ProxyInfo* InfoOf(const btCollisionObject* o) { return static_cast<const ProxyInfo*>(o->getUserPointer()); }

// The mask keeps the shift within 0 to 31, where a 32-bit shift is defined.
uint32_t LayerBit(const ColliderRec* c) { return 1u << (c->col->gameObject()->layer() & 31); }

// Only a non-kinematic body counts; static objects and attached triggers have another kind.
bool IsDynamic(const ProxyInfo* i) { return i->kind == ProxyKind::Body && !i->body->rb->isKinematic(); }

// Tolerates a distance of about 1e-6. The rotation test takes the absolute dot product because q
// and -q are the same rotation.
bool SameTransform(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
         std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// Child colliders of one compound may sit on different layers; the broadphase only
// knows the union, so each child pair is checked here. Bullet offers this hook only
// as a process-wide function pointer; it holds no state of its own.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  // BuildShape stores the record in the shape's user pointer. Shapes without one, such as a
  // probe's, are let through.
  auto* a = static_cast<const ColliderRec*>(s0->getUserPointer());
  auto* b = static_cast<const ColliderRec*>(s1->getUserPointer());
  if (!a || !b || !a->col || !b->col) return true;
  // The world comes from the record, so one process-wide hook serves several worlds.
  return a->world->ColliderPairAllowed(a, b);
}

// Asked by Bullet each time it is about to run the narrow phase on a pair, so a change of layers
// takes effect on pairs whose boxes already overlap.
class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* c, const World* w) : btCollisionDispatcher(c), world_(w) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsCollision(a, b) && world_->PairAllowed(a, b, true);
  }

 private:
  const World* world_;
};

// Asked when two bounding boxes start to overlap. It leaves layers out, because a pair refused
// here is not offered again while the boxes stay overlapped, and a later layer change would be
// missed.
class Filter final : public btOverlapFilterCallback {
 public:
  explicit Filter(const World* w) : world_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world_->PairAllowed(static_cast<btCollisionObject*>(p0->m_clientObject),
                               static_cast<btCollisionObject*>(p1->m_clientObject), false);
  }

 private:
  const World* world_;
};

}  // namespace

World& WorldOf(const Component* c) { return c->gameObject()->engine().System<PhysicsSystem>().world(); }

World::World(Engine& engine) : engine_(engine) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  // Dispatcher and Filter only store the pointer here, so handing out a world that is still being
  // built does no harm.
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), this);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  filter_ = std::make_unique<Filter>(this);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ =
      std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity_));
  // Static colliders are moved explicitly (and their boxes refreshed then), so only
  // active bodies need their boxes recomputed every step.
  world_->setForceUpdateAllAabbs(false);
  gCompoundChildShapePairCallback = &ChildPairAllowed;
}

// Objects leave Bullet before anything is freed, and the components' rec_ pointers are cleared so
// that a component outliving the world does not reach a dead record.
World::~World() {
  for (auto& b : bodies_) {
    RemoveBodyFromWorld(*b);
    b->rb->rec_ = nullptr;
  }
  for (auto& c : colliders_) {
    RemoveOwnObject(*c);
    c->col->rec_ = nullptr;
  }
}

// ---------------------------------------------------------------- registration

void World::AddCollider(Collider* c) {
  // Nothing is built yet: the next flush finds the owner and makes the shape, so adding many
  // colliders costs one rebuild per body.
  if (colliders_.Add(c->rec_, this, c)) structureDirty_ = true;
}

// Detach comes first, because the owner's Bullet body may still point at this collider's shape.
// The owner is left dirty and is rebuilt from its remaining colliders.
void World::RemoveCollider(Collider* c) {
  const bool had = colliders_.Drop(c->rec_, [this](ColliderRec& rec) {
    Detach(rec);
    RemoveOwnObject(rec);
  });
  if (had) structureDirty_ = true;
}

void World::AddBody(Rigidbody* rb) {
  if (physics_common::AddBodyRecord<Collider>(bodies_, rb->rec_, rb, [](Collider* c) { return c->rec_; }))
    structureDirty_ = true;
}

void World::RemoveBody(Rigidbody* rb) {
  // Runs while the record is still whole. The colliders are turned loose and marked, so the next
  // flush looks for another body further up, or makes them static.
  const bool had = bodies_.Drop(rb->rec_, [this, rb](BodyRec& rec) {
    if (rec.body) {
      // The component keeps the motion, should the body come back.
      rb->velocity_ = FromBt(rec.body->getLinearVelocity());
      // RebuildBody feeds both velocities to the new Bullet body if the component joins a world
      // again.
      rb->angularVelocity_ = FromBt(rec.body->getAngularVelocity());
    }
    RemoveBodyFromWorld(rec);
    for (auto* list : {&rec.solids, &rec.triggers}) {
      for (ColliderRec* c : *list) {
        // Only triggers have an object of their own here; for solids this does nothing.
        RemoveOwnObject(*c);
        c->owner = nullptr;
        c->child = -1;
        c->ownerDirty = true;
        c->shapeDirty = true;  // hull versus triangles may change with the owner
      }
    }
  });
  if (had) structureDirty_ = true;
}

// Safe to call before the collider is registered: without a record there is nothing to mark, and
// the first build reads the current values.
void World::MarkColliderShape(Collider* c) {
  if (!c->rec_) return;
  c->rec_->shapeDirty = true;
  // The trigger flag decides which list of the owner the collider sits in.
  c->rec_->ownerDirty = true;
  structureDirty_ = true;
}

// Requests a full RebuildBody at the next flush, and does nothing for a component outside a world.
void World::MarkBody(Rigidbody* rb) {
  if (!rb->rec_) return;
  rb->rec_->dirty = true;
  structureDirty_ = true;
}

// The answer depends on which bodies are registered, since the search goes by each Rigidbody's
// record. Null means the collider stands alone.
BodyRec* World::FindOwner(Collider* c) const {
  if (dynamic_cast<TerrainCollider*>(c)) return nullptr;  // terrain never moves
  return physics_common::BodyAbove<Rigidbody>(c->transform(), [](Rigidbody* rb) { return rb->rec_; });
}

// Unlinks both ways. The body goes out of Bullet and is marked dirty, so a flush has to follow
// before it simulates again.
void World::Detach(ColliderRec& c) {
  if (!c.owner) return;
  BodyRec& b = *c.owner;
  RemoveBodyFromWorld(b);  // its compound may point at this collider's shape
  auto erase = [&](std::vector<ColliderRec*>& v) { v.erase(std::remove(v.begin(), v.end(), &c), v.end()); };
  erase(b.solids);
  erase(b.children);
  erase(b.triggers);
  c.owner = nullptr;
  c.child = -1;
}

// Expects a collider that is in no list, so Detach must come first or it would be listed twice. A
// null owner only records that the collider is on its own.
void World::Attach(ColliderRec& c, BodyRec* owner) {
  c.owner = owner;
  if (!owner) return;
  if (c.col->isTrigger())
    owner->triggers.push_back(&c);
  else
    owner->solids.push_back(&c);
  owner->dirty = true;
}

// ---------------------------------------------------------------- building

btTransform World::ObjectWorld(const Transform* t) const {
  // Scale is left out on purpose: Bullet transforms are rigid, and BuildShape has already worked
  // the scale into the shapes.
  return btTransform(ToBt(t->rotation()), ToBt(t->position()));
}

// Converts Bullet's centre-of-mass pose to the pose of the object's origin. With com (0, 1, 0) and
// the body at (0, 5, 0): unrotated, the origin is (0, 4, 0); turned 90 degrees about z, com points
// to (-1, 0, 0) and the origin is (1, 5, 0).
btTransform World::BodyObjectWorld(const BodyRec& b) const {
  const btTransform& w = b.body->getWorldTransform();
  if (b.com == Vector3::zero()) return w;
  return btTransform(w.getBasis(), w.getOrigin() - w.getBasis() * ToBt(b.com));
}

// Remakes the shape, its offset from the object and its volume. The owner must already be up to
// date, since it decides between hull and triangles. A collider that yields no geometry ends with
// a null shape, which later steps skip.
void World::BuildShape(ColliderRec& c) {
  // Whatever uses the old shape leaves Bullet before the shape is freed.
  if (c.owner) RemoveBodyFromWorld(*c.owner);
  RemoveOwnObject(c);
  // The shape goes before the mesh and height data, because it refers to them without owning them.
  c.shape.reset();
  c.mesh.reset();
  c.heightData.clear();
  c.shapeOffset.setIdentity();
  c.shapeDirty = false;
  c.isTrigger = c.col->isTrigger();
  Transform* t = c.col->transform();
  Vector3 ls = t->lossyScale();
  // DetectChanges compares against this to notice a later change of scale.
  c.scaleSeen = ls;
  // Sizes use the absolute scale, centres the signed one, so a mirrored object keeps a positive
  // size while its centre moves to the mirrored side.
  Vector3 s{std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)};
  float maxS = std::max(s.x, std::max(s.y, s.z));

  if (auto* box = dynamic_cast<BoxCollider*>(c.col)) {
    // Size (2, 1, 1) at scale (1, 3, 1) gives half extents (1, 1.5, 0.5) and a volume of 8 * 0.75
    // = 6. The floor on the next line keeps a flat box from having no thickness.
    Vector3 half = Vector3::Scale(box->size(), s) * 0.5f;
    half = Vector3::Max(half, Vector3{1e-4f, 1e-4f, 1e-4f});
    c.shape = std::make_unique<btBoxShape>(ToBt(half));
    c.shapeOffset.setOrigin(ToBt(Vector3::Scale(box->center(), ls)));
    c.volume = 8 * half.x * half.y * half.z;
  } else if (auto* sph = dynamic_cast<SphereCollider*>(c.col)) {
    // Radius 0.5 at scale (1, 2, 3) gives 1.5.
    float r = std::max(1e-4f, sph->radius() * maxS);
    c.shape = std::make_unique<btSphereShape>(r);
    c.shapeOffset.setOrigin(ToBt(Vector3::Scale(sph->center(), ls)));
    c.volume = 4.18879f * r * r * r;
  } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c.col)) {
    int d = cap->direction();
    // The height follows the scale of the capsule's own axis, the radius the larger of the other
    // two.
    float axisScale = s[d];
    float radScale = 0;
    for (int k = 0; k < 3; ++k)
      if (k != d) radScale = std::max(radScale, s[k]);
    float r = std::max(1e-4f, cap->radius() * radScale);
    // The height includes both caps, while Bullet wants only the cylinder between them. Height 2
    // and radius 0.5 along y at scale (1, 2, 1) give 4 - 2 * 0.5 = 3. If the caps use up the whole
    // height, the capsule becomes a sphere.
    float cyl = std::max(0.0f, cap->height() * axisScale - 2 * r);
    if (cyl <= 0)
      c.shape = std::make_unique<btSphereShape>(r);
    else if (d == 0)
      c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
    else if (d == 2)
      c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
    else
      c.shape = std::make_unique<btCapsuleShape>(r, cyl);
    c.shapeOffset.setOrigin(ToBt(Vector3::Scale(cap->center(), ls)));
    // Cylinder plus the two half spheres: pi * r^2 * (cyl + 4/3 * r).
    c.volume = 3.14159265f * r * r * (cyl + 1.33333f * r);
  } else if (auto* mc = dynamic_cast<MeshCollider*>(c.col)) {
    const auto& v = mc->vertices();
    const auto& idx = mc->indices();
    if (v.empty() || idx.size() < 3) {
      Log::Warning("MeshCollider on \"" + c.col->name() + "\" has no triangles; it collides with nothing");
    } else if (mc->convex() || c.owner) {
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounding-box update, which then runs once after the last point
      // instead of once per point.
      for (const Vector3& p : v) hull->addPoint(ToBt(Vector3::Scale(p, ls)), false);
      hull->recalcLocalAabb();
      hull->setMargin(0.01f);
      btVector3 mn, mx;
      hull->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 e = mx - mn;
      // The bounding box stands in for the hull's volume. The value serves only as a weight for
      // centre of mass and inertia; the floor keeps it above zero.
      c.volume = std::max(1e-9f, e.x() * e.y() * e.z());
      c.shape = std::move(hull);
    } else {
      c.mesh = std::make_unique<btTriangleMesh>();
      btVector3 mn(1e30f, 1e30f, 1e30f), mx(-1e30f, -1e30f, -1e30f);
      // Leftover indices that do not make a full triangle are ignored.
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        btVector3 p[3];
        for (int k = 0; k < 3; ++k) {
          p[k] = ToBt(Vector3::Scale(v[idx[i + static_cast<size_t>(k)]], ls));
          mn.setMin(p[k]);
          mx.setMax(p[k]);
        }
        c.mesh->addTriangle(p[0], p[1], p[2], true);
      }
      // The shape refers to c.mesh rather than copying it, so the mesh has to live as long as the
      // shape.
      c.shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
      btVector3 e = mx - mn;
      c.volume = std::max(1e-9f, e.x() * e.y() * e.z());
    }
  } else if (auto* tc = dynamic_cast<TerrainCollider*>(c.col)) {
    int nx = tc->samplesX(), nz = tc->samplesZ();
    // A terrain without a valid grid keeps a null shape and so collides with nothing.
    if (nx >= 2 && nz >= 2) {
      Vector3 size = Vector3::Scale(tc->size(), s);
      c.heightData.resize(static_cast<size_t>(nx) * static_cast<size_t>(nz));
      float mn = 1e30f, mx = -1e30f;
      for (size_t i = 0; i < c.heightData.size(); ++i) {
        float h = tc->heights()[i] * size.y;
        c.heightData[i] = h;
        mn = std::min(mn, h);
        mx = std::max(mx, h);
      }
      // Gives a level field a height range above zero: with all samples at 5, the range becomes 5
      // to 5.0001.
      if (mx - mn < 1e-4f) mx = mn + 1e-4f;
      // Bullet keeps the pointer to heightData, so the vector must not be resized while this shape
      // exists. The 1 makes y the up axis.
      auto hf = std::make_unique<btHeightfieldTerrainShape>(nx, nz, c.heightData.data(), mn, mx, 1, true);
      // Bullet spaces samples one unit apart, so the scale is the cell size: 5 samples across 8
      // units give 8 / 4 = 2. Heights are already scaled, hence the 1.
      hf->setLocalScaling(btVector3(size.x / static_cast<float>(nx - 1), 1, size.z / static_cast<float>(nz - 1)));
      hf->buildAccelerator();
      // Bullet centres a height field on its bounding box; ours starts at the object.
      c.shapeOffset.setOrigin(btVector3(size.x * 0.5f, (mn + mx) * 0.5f, size.z * 0.5f));
      c.volume = size.x * size.z * std::max(1e-3f, mx - mn);
      c.shape = std::move(hf);
    }
  }
  // Read by ChildPairAllowed to get from a Bullet shape to its collider. The record must therefore
  // keep its address while the shape is in use.
  if (c.shape) c.shape->setUserPointer(&c);
}

// Can be called at any time, also when there is no object. Bullet must let go of the object before
// it is destroyed.
void World::RemoveOwnObject(ColliderRec& c) {
  if (c.object) {
    if (c.inWorld) world_->removeRigidBody(c.object.get());
    c.object.reset();
  }
  c.inWorld = false;
}

void World::AddToWorld(btRigidBody* body) {
  // One group for all; Filter and Dispatcher decide who meets whom.
  world_->addRigidBody(body, 1, -1);
}

// Makes the separate Bullet object of a static collider or of a trigger attached to a body. Mass 0
// and no motion state mean that only this class moves it.
void World::BuildOwnObject(ColliderRec& c) {
  RemoveOwnObject(c);
  if (!c.shape) return;
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.get());
  // Equal values survive Bullet's multiplication: 0.36 on both sides gives 0.6 * 0.6 = 0.36, and
  // 0.36 against 0.16 gives 0.6 * 0.4 = 0.24.
  info.m_friction = std::sqrt(c.col->friction());
  info.m_restitution = std::sqrt(c.col->bounciness());
  c.object = std::make_unique<btRigidBody>(info);
  int flags = c.object->getCollisionFlags();
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // An attached trigger moves with its body, so it is kinematic. Zero mass made it static, and
  // that flag has to go.
  if (c.owner) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
  }
  c.object->setCollisionFlags(flags);
  // The owner in this record lets PairAllowed drop pairs between a trigger and its own body; the
  // last field lets Resolve name the collider directly.
  c.info = {c.isTrigger ? ProxyKind::Trigger : ProxyKind::Static, c.owner, &c};
  c.object->setUserPointer(&c.info);
  btTransform w = ObjectWorld(c.col->transform()) * c.shapeOffset;
  c.object->setWorldTransform(w);
  c.object->setInterpolationWorldTransform(w);
  AddToWorld(c.object.get());
  // Bullet skips pairs in which both sides are inactive. Staying active lets the trigger meet
  // static colliders; SyncIn puts it to sleep along with its body.
  if (c.owner) c.object->forceActivationState(DISABLE_DEACTIVATION);
  c.inWorld = true;
}

// Keeps the btRigidBody itself, so its velocities survive until RebuildBody puts it back. While
// inWorld is false, the sync and drag loops skip the body.
void World::RemoveBodyFromWorld(BodyRec& b) {
  if (b.inWorld && b.body) world_->removeRigidBody(b.body.get());
  b.inWorld = false;
  b.dirty = true;
  structureDirty_ = true;
}

// Puts a body together from its current colliders: child poses, centre of mass, shape, inertia,
// flags, pose, then settings and triggers. Owners and shapes must be final by now, which is why
// FlushStructure calls it last.
void World::RebuildBody(BodyRec& b) {
  RemoveBodyFromWorld(b);
  Rigidbody* rb = b.rb;
  Transform* t = rb->transform();
  btTransform objW = ObjectWorld(t);
  btTransform objInv = objW.inverse();
  b.children.clear();
  for (ColliderRec* s : b.solids) {
    // The collider's pose relative to the body's object. For a collider on that very object the
    // exact identity avoids rounding.
    s->localToBody = s->col->transform() == t ? btTransform::getIdentity() : objInv * ObjectWorld(s->col->transform());
    s->child = -1;
    // Only colliders with a shape become children. Their position in this list equals the child
    // index in the compound, and Resolve relies on that.
    if (s->shape) b.children.push_back(s);
  }
  Vector3 com;
  if (rb->comExplicit_) {
    com = rb->comLocal_;
  } else if (!b.children.empty()) {
    btVector3 sum(0, 0, 0);
    float w = 0;
    for (ColliderRec* s : b.children) {
      // Average of the shape centres weighted by volume: volume 1 at x = 0 and volume 3 at x = 4
      // give 12 / 4 = 3.
      sum += (s->localToBody * s->shapeOffset).getOrigin() * s->volume;
      w += s->volume;
    }
    com = FromBt(sum / std::max(w, 1e-12f));
  }
  b.com = com;
  btVector3 comBt = ToBt(com);
  // A lone collider on the body's own object, centred on the centre of mass, can serve as the
  // body's shape without a compound. Comparing origins is enough, since BuildShape gives no offset
  // a rotation. A centre of mass set elsewhere forces the compound.
  b.direct = b.children.size() == 1 && b.children[0]->col->transform() == t &&
             (b.children[0]->shapeOffset.getOrigin() - comBt).length2() < 1e-10f;

  // Bullet needs some shape even for a body without colliders; this placeholder fills in, and
  // contact response is switched off below.
  btCollisionShape* shape = &emptyShape_;
  b.compound.reset();
  if (b.direct) {
    shape = b.children[0]->shape.get();
    b.children[0]->child = 0;
  } else if (!b.children.empty()) {
    // From nine children on, the compound keeps a bounding-box tree instead of testing each child
    // in turn.
    b.compound = std::make_unique<btCompoundShape>(b.children.size() > 8);
    // Child poses are relative to Bullet's body origin, which is the centre of mass, so it is
    // subtracted from each.
    btTransform shift(btQuaternion::getIdentity(), -comBt);
    for (size_t i = 0; i < b.children.size(); ++i) {
      ColliderRec* s = b.children[i];
      b.compound->addChildShape(shift * s->localToBody * s->shapeOffset, s->shape.get());
      s->child = static_cast<int>(i);
    }
    shape = b.compound.get();
  }

  const bool kinematic = rb->isKinematic_;
  // Bullet treats zero mass as infinite, so forces and contacts do not move a kinematic body.
  const float mass = kinematic ? 0.0f : rb->mass_;
  btVector3 inertia(0, 0, 0);
  if (!kinematic) {
    if (b.direct) {
      shape->calculateLocalInertia(mass, inertia);
    } else if (b.compound) {
      // Each child gets a share of the mass by volume, and its inertia is moved to the centre of
      // mass by the parallel axis rule. A share of 3 at distance (2, 0, 0) adds (0, 12, 12):
      // nothing about x, 3 * 4 about y and z.
      float totalVol = 0;
      for (ColliderRec* s : b.children) totalVol += s->volume;
      for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderRec* s = b.children[i];
        float m = mass * s->volume / std::max(totalVol, 1e-12f);
        btVector3 li(0, 0, 0);
        s->shape->calculateLocalInertia(m, li);
        btVector3 d = b.compound->getChildTransform(static_cast<int>(i)).getOrigin();
        inertia += li + m * btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                      d.x() * d.x() + d.y() * d.y());
      }
    } else {
      inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube's
    }
  }
  // Only a new Bullet body takes the velocities stored in the component. A rebuilt one keeps its
  // own, so changing mass or colliders does not stop it.
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setLinearVelocity(ToBt(rb->velocity_));
    b.body->setAngularVelocity(ToBt(rb->angularVelocity_));
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
  }
  int flags = b.body->getCollisionFlags();
  // The body may have been kinematic or without shapes at its last build, so both flags are
  // cleared before being decided again.
  flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Setting zero mass marks the body static in Bullet; it cannot stay both static and kinematic.
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
  }
  if (b.children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.body->setCollisionFlags(flags);
  b.body->updateInertiaTensor();
  btTransform w = objW * btTransform(btQuaternion::getIdentity(), comBt);
  b.body->setCenterOfMassTransform(w);
  // For a kinematic body the call above leaves the old pose as the interpolation pose, and Bullet
  // would read the gap as motion. Setting both makes this a placement without velocity.
  b.body->setInterpolationWorldTransform(w);
  // The collider is named only when it is the whole shape; otherwise Resolve needs the child index
  // from the contact.
  b.info = {ProxyKind::Body, &b, b.direct ? b.children[0] : nullptr};
  b.body->setUserPointer(&b.info);
  // One material serves the whole body: that of its first child with a shape.
  float f = b.children.empty() ? 0.6f : b.children[0]->col->friction();
  float e = b.children.empty() ? 0.0f : b.children[0]->col->bounciness();
  // Bullet multiplies the two sides' values; square roots make equal materials keep
  // their value, as the usual engines' averaging does.
  b.body->setFriction(std::sqrt(f));
  b.body->setRestitution(std::sqrt(e));
  b.body->setSleepingThresholds(0.05f, 0.05f);
  AddToWorld(b.body.get());
  // Must follow AddToWorld, because Bullet hands the world's gravity to a body as it is added and
  // would overwrite the zero for bodies without gravity.
  ApplyBodySettings(b);
  if (kinematic) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  } else if (rb->sleepRequested_) {
    b.body->forceActivationState(ISLAND_SLEEPING);
    rb->sleepRequested_ = false;
  } else {
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->activate(true);
  }
  b.inWorld = true;
  b.dirty = false;
  // The pose was just read from the Transform; leaving the flag set would make SyncIn treat it as
  // a teleport.
  t->ClearHasChanged();

  for (ColliderRec* tr : b.triggers) {
    tr->localToBody =
        tr->col->transform() == t ? btTransform::getIdentity() : objInv * ObjectWorld(tr->col->transform());
    // The trigger's object is missing on the first build and after BuildShape replaced its shape;
    // otherwise the existing one is only moved.
    if (!tr->object && tr->shape) BuildOwnObject(*tr);
    PlaceAttachedTrigger(*tr, objW);
  }
}

// Copies the component's settings to the Bullet body without a rebuild. The mass must already be
// set, since Bullet turns gravity into a force using it.
void World::ApplyBodySettings(BodyRec& b) {
  if (!b.body) return;
  Rigidbody* rb = b.rb;
  RigidbodyConstraints c = rb->constraints_;
  // A factor of 0 cancels motion along or about a frozen axis, 1 leaves it alone.
  auto on = [&](RigidbodyConstraints f) { return HasAny(c, f) ? 0.0f : 1.0f; };
  b.body->setLinearFactor(btVector3(on(RigidbodyConstraints::FreezePositionX),
                                    on(RigidbodyConstraints::FreezePositionY),
                                    on(RigidbodyConstraints::FreezePositionZ)));
  b.body->setAngularFactor(btVector3(on(RigidbodyConstraints::FreezeRotationX),
                                     on(RigidbodyConstraints::FreezeRotationY),
                                     on(RigidbodyConstraints::FreezeRotationZ)));
  b.body->setDamping(0, 0);  // drag is applied by the step itself
  int flags = b.body->getFlags();
  // The flag keeps Bullet from giving the world's gravity back to a body that opted out.
  if (rb->useGravity_ && !rb->isKinematic_) {
    b.body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(ToBt(gravity_));
  } else {
    b.body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(btVector3(0, 0, 0));
  }
  if (rb->ccd_ == CollisionDetectionMode::Continuous && b.body->getCollisionShape()) {
    btVector3 center;
    btScalar radius = 0;
    // Sizes are relative to the shape: with a bounding radius of 1, moving more than 0.5 in a step
    // triggers a sweep with a sphere of 0.4. A threshold of 0 turns sweeping off.
    b.body->getCollisionShape()->getBoundingSphere(center, radius);
    b.body->setCcdMotionThreshold(radius * 0.5f);
    b.body->setCcdSweptSphereRadius(radius * 0.4f);
  } else {
    b.body->setCcdMotionThreshold(0);
  }
}

// Needs an up-to-date localToBody. Both poses are set so that the move adds no velocity, and the
// box is refreshed here because Bullet does so only for active objects.
void World::PlaceAttachedTrigger(ColliderRec& c, const btTransform& bodyObjectWorld) {
  if (!c.object) return;
  btTransform w = bodyObjectWorld * c.localToBody * c.shapeOffset;
  c.object->setWorldTransform(w);
  c.object->setInterpolationWorldTransform(w);
  if (c.inWorld) world_->updateSingleAabb(c.object.get());
}

// Three passes whose order matters: owners decide how shapes are built, and bodies are assembled
// from finished shapes.
void World::FlushStructure() {
  structureDirty_ = false;
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    if (!physics_common::TakeOwnerMark(c)) continue;
    BodyRec* o = FindOwner(c.col);
    // A collider belongs in solids exactly when it is not a trigger. One just switched to a
    // trigger is still found in solids, so the two sides differ and it is moved to the other list.
    bool listMatches =
        !o || (std::find(o->solids.begin(), o->solids.end(), &c) != o->solids.end()) == !c.col->isTrigger();
    if (o != c.owner || !listMatches) {
      Detach(c);
      RemoveOwnObject(c);
      Attach(c, o);
      // A mesh may need to change between hull and triangles with its new owner.
      c.shapeDirty = true;
    }
  }
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    if (!c.shapeDirty) continue;
    // This takes an owning body out of Bullet and marks it dirty, so the last pass puts it back. A
    // collider without an owner gets its object right here.
    BuildShape(c);
    if (c.owner && !c.isTrigger)
      c.owner->dirty = true;
    else if (c.owner)
      c.owner->dirty = true;  // places the trigger object along with the body
    else
      BuildOwnObject(c);
  }
  for (auto& up : bodies_)
    if (up->dirty) RebuildBody(*up);
  // Cleared again because Detach and RemoveBodyFromWorld raise the flag during the passes.
  structureDirty_ = false;
}

// ---------------------------------------------------------------- filters

bool World::PairAllowed(const btCollisionObject* a, const btCollisionObject* b, bool checkLayers) const {
  const ProxyInfo* ia = InfoOf(a);
  const ProxyInfo* ib = InfoOf(b);
  if (!ia || !ib) return true;  // a query's own probe object
  BodyRec* ba = ia->body;
  BodyRec* bb = ib->body;
  // Keeps a body apart from its own triggers, and those triggers from each other.
  if (ba && ba == bb) return false;
  if ((ba && !ba->rb->detectCollisions()) || (bb && !bb->rb->detectCollisions())) return false;
  const bool trigger = ia->kind == ProxyKind::Trigger || ib->kind == ProxyKind::Trigger;
  if (!trigger) {
    // Solid contact needs at least one side that can be pushed.
    if (!IsDynamic(ia) && !IsDynamic(ib)) return false;
  } else if (!ba && !bb) {
    return false;  // two static colliders never report to each other
  }
  if (!checkLayers) return true;
  // A body offers the union of its children's layers: children on layers 2 and 5 give 4 + 32 = 36.
  // This may admit too much, so ColliderPairAllowed settles each child pair.
  uint32_t la = ia->kind == ProxyKind::Body ? ba->layerBits : LayerBit(ia->single);
  uint32_t lb = ib->kind == ProxyKind::Body ? bb->layerBits : LayerBit(ib->single);
  uint32_t ma = ia->kind == ProxyKind::Body ? ba->collideMask : layers_.row(ia->single->col->gameObject()->layer());
  uint32_t mb = ib->kind == ProxyKind::Body ? bb->collideMask : layers_.row(ib->single->col->gameObject()->layer());
  return (la & mb) != 0 && (lb & ma) != 0;
}

bool World::ColliderPairAllowed(const ColliderRec* a, const ColliderRec* b) const {
  return LayersCollide(a->col->gameObject()->layer(), b->col->gameObject()->layer());
}

// Leads from a contact side back to its collider. Objects with a single collider ignore the index;
// compound bodies use it, and null comes back when it fits no child.
ColliderRec* World::Resolve(const btCollisionObject* o, int childIndex) const {
  const ProxyInfo* i = InfoOf(o);
  if (!i) return nullptr;
  if (i->single) return i->single;
  if (i->kind == ProxyKind::Body && childIndex >= 0 && static_cast<size_t>(childIndex) < i->body->children.size())
    return i->body->children[static_cast<size_t>(childIndex)];
  return nullptr;
}

// Ignores detectCollisions, so queries still find the colliders of a body that has it off.
bool World::AcceptForQuery(const ColliderRec* c, int layerMask, bool triggers) const {
  if (!c || !c->col) return false;
  if (c->isTrigger && !triggers) return false;
  return (static_cast<uint32_t>(layerMask) & LayerBit(c)) != 0;
}

void World::IgnoreLayerCollision(int a, int b, bool ignore) {
  // Only the table changes here; SyncIn derives each body's collideMask from it anew.
  if (!layers_.Set(a, b, !ignore, "IgnoreLayerCollision")) return;
  // Pairs that were resting apart may now meet: wake everything once.
  for (auto& up : bodies_)
    if (up->body && up->inWorld && !up->rb->isKinematic()) up->body->activate(true);
}

void World::SetGravity(const Vector3& g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  for (auto& up : bodies_)
    if (up->body && up->inWorld && up->rb->useGravity() && !up->rb->isKinematic()) up->body->activate(true);
}

int World::activeBodyCount() const {
  int n = 0;
  // Kinematic bodies are left out because they are kept active even when nothing happens.
  for (auto& up : bodies_)
    if (up->body && up->inWorld && up->body->isActive() && !up->rb->isKinematic()) ++n;
  return n;
}

// ---------------------------------------------------------------- the step

void World::DetectChanges() {
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    Transform* t = c.t;
    if (physics_common::MarkIfReparented(c)) structureDirty_ = true;
    if (t->hasChanged() && c.shape) {
      Vector3 s = t->lossyScale();
      // Scale is part of the shape, so a change beyond about 1e-5 means a rebuild; plain movement
      // does not.
      if ((s - c.scaleSeen).sqrMagnitude() > 1e-10f) {
        c.shapeDirty = true;
        structureDirty_ = true;
      }
    }
  }
}

// Copies game-side changes into Bullet. Step passes true and uses up the MovePosition and
// MoveRotation targets; SyncTransforms passes false and leaves them queued for the next step.
void World::SyncIn(bool consumeMoves) {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.inWorld) continue;
    btRigidBody* body = b.body.get();
    Transform* t = b.t;
    const btTransform comShift(btQuaternion::getIdentity(), ToBt(b.com));
    bool teleported = false;
    if (t->hasChanged()) {
      btTransform w = ObjectWorld(t) * comShift;
      body->setCenterOfMassTransform(w);
      // Both poses are set, so even a kinematic body jumps here without pushing anything.
      body->setInterpolationWorldTransform(w);
      if (!b.rb->isKinematic()) body->activate(true);
      t->ClearHasChanged();
      teleported = true;
    }
    if (consumeMoves) b.movedThisStep = false;
    if (consumeMoves && (b.hasMovePos || b.hasMoveRot)) {
      btTransform cur = BodyObjectWorld(b);
      // When only one of position and rotation was requested, the other is taken from the current
      // pose.
      btVector3 pos = b.hasMovePos ? ToBt(b.movePos) : cur.getOrigin();
      btQuaternion rot = b.hasMoveRot ? ToBt(b.moveRot) : cur.getRotation();
      btTransform w = btTransform(rot, pos) * comShift;
      if (b.rb->isKinematic()) {
        body->setWorldTransform(w);  // Bullet derives the push velocity from the move
      } else {
        body->setCenterOfMassTransform(w);
        body->activate(true);
      }
      // A target lasts one step. movedThisStep tells SyncOut that a kinematic body has a new pose
      // to write back.
      b.hasMovePos = b.hasMoveRot = false;
      b.movedThisStep = true;
      teleported = true;
    }
    btTransform objInv;
    bool haveInv = false;
    bool childMoved = false;
    uint32_t bits = 0, mask = 0;
    for (ColliderRec* s : b.children) {
      int layer = s->col->gameObject()->layer() & 31;
      bits |= 1u << layer;
      mask |= layers_.row(layer);
      Transform* ct = s->t;
      // A collider on the body's own object moves with it, and that flag was handled above.
      if (ct == t || !ct->hasChanged()) continue;
      ct->ClearHasChanged();
      if (!haveInv) {
        objInv = ObjectWorld(t).inverse();
        haveInv = true;
      }
      btTransform local = objInv * ObjectWorld(ct);
      // The child's Transform may be flagged although its pose relative to the body is the same;
      // then the compound is left alone.
      if (SameTransform(local, s->localToBody)) continue;
      s->localToBody = local;
      if (b.compound && s->child >= 0) {
        btTransform shift(btQuaternion::getIdentity(), -ToBt(b.com));
        // Passing false delays the bounds update, done once below however many children moved.
        b.compound->updateChildTransform(s->child, shift * local * s->shapeOffset, false);
        childMoved = true;
      }
    }
    b.layerBits = bits;
    b.collideMask = mask;
    if (childMoved) {
      b.compound->recalculateLocalAabb();
      world_->updateSingleAabb(body);
    }
    bool triggerMoved = false;
    for (ColliderRec* tr : b.triggers) {
      Transform* ct = tr->t;
      if (ct == t || !ct->hasChanged()) continue;
      ct->ClearHasChanged();
      if (!haveInv) {
        objInv = ObjectWorld(t).inverse();
        haveInv = true;
      }
      tr->localToBody = objInv * ObjectWorld(ct);
      triggerMoved = true;
    }
    // Triggers are separate objects, so they are placed again whenever the body jumped or one of
    // them moved on it.
    if ((teleported || triggerMoved) && !b.triggers.empty()) {
      const btTransform objW = BodyObjectWorld(b);
      for (ColliderRec* tr : b.triggers) PlaceAttachedTrigger(*tr, objW);
    }
    // Triggers share their body's sleep state, so a resting body's triggers cause no narrow-phase
    // work against other inactive objects.
    for (ColliderRec* tr : b.triggers)
      if (tr->object) tr->object->forceActivationState(body->isActive() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // Taken after teleports and moves, so SyncOut does not mistake them for a push out of an
    // overlap.
    b.prePos = body->getWorldTransform().getOrigin();
    if (b.rb->constraints_ != RigidbodyConstraints::None) {
      // The pose that SyncOut restores on frozen axes. Recorded this late, it lets the game still
      // move a constrained body.
      b.pinnedPos = body->getWorldTransform().getOrigin();
      b.pinnedRot = body->getWorldTransform().getRotation();
    }
  }
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    // Colliders with an owner were dealt with in the loop above; what remains are static ones.
    if (c.owner || !c.object || !c.t->hasChanged()) continue;
    c.t->ClearHasChanged();
    btTransform w = ObjectWorld(c.t) * c.shapeOffset;
    c.object->setWorldTransform(w);
    c.object->setInterpolationWorldTransform(w);
    if (c.inWorld) world_->updateSingleAabb(c.object.get());
  }
}

void World::ApplyDrag(float dt) {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.inWorld || b.rb->isKinematic_ || !b.body->isActive()) continue;
    btRigidBody* body = b.body.get();
    // Turned into velocity once and then cleared. The angular factor removes the part about frozen
    // axes. A sleeping body is skipped above and keeps its value until it wakes.
    if (b.pendingAngularAccel != Vector3::zero()) {
      body->setAngularVelocity(body->getAngularVelocity() +
                               ToBt(b.pendingAngularAccel * dt) * body->getAngularFactor());
      b.pendingAngularAccel = Vector3::zero();
    }
    // Drag 2 at dt 0.02 leaves 0.96 of the speed. Drag 60 would give -0.2, and the clamp stops the
    // body instead of reversing it.
    if (b.rb->drag_ > 0) body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - b.rb->drag_ * dt));
    if (b.rb->angularDrag_ > 0)
      body->setAngularVelocity(body->getAngularVelocity() * std::max(0.0f, 1.0f - b.rb->angularDrag_ * dt));
  }
}

// A dt of zero or less changes nothing and does not count as a step.
void World::Step(float dt) {
  if (dt <= 0) return;
  ++stepCount_;
  DetectChanges();
  Flush();
  SyncIn(true);
  ApplyDrag(dt);
  // Zero substeps makes Bullet advance by exactly dt in one go, with no time carried over. prePos
  // and the drag factors depend on that.
  world_->stepSimulation(dt, 0, dt);
  // Must precede SyncOut: it may lower velocities, and SyncOut computes the expected position from
  // them.
  GatherContacts();
  SyncOut(dt);
  // Last, so that listeners see the Transforms as the step left them and no loop over bodies or
  // manifolds is running.
  pairs_.Deliver();
}

// The first half of a step without simulation, bringing Bullet up to date with Transforms changed
// between steps.
void World::SyncTransforms() {
  DetectChanges();
  Flush();
  SyncIn(false);
}

// A listener may sit on the collider's own object or on its body's object.
bool World::HasListener(ColliderRec* c) {
  return physics_common::HasListener(c->col->gameObject(), c->owner ? c->owner->rb->gameObject() : nullptr);
}

// Turns Bullet's contact points into pairs of colliders with points and a total impulse, and
// limits the speed with which overlapping bodies part. Pairs without a listener are not recorded.
void World::GatherContacts() {
  pairs_.BeginStep();
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* oa = m->getBody0();
    const btCollisionObject* ob = m->getBody1();
    if (!PairAllowed(oa, ob, true)) continue;  // a pair filtered out since its last update
    const ProxyInfo* ia = InfoOf(oa);
    const ProxyInfo* ib = InfoOf(ob);
    // Successive points often belong to the same two colliders; remembering the last pair saves
    // looking it up and checking it again for each point.
    ColliderRec* lastA = nullptr;
    ColliderRec* lastB = nullptr;
    long lastPair = -2;  // -1: a pair nobody listens to
    bool aFirst = true;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      const float dist = p.getDistance();
      if (dist > kContactOffset) continue;
      if (dist < -kPenetrationSlop) {
        // Overlaps must not shoot bodies apart faster than they allow.
        for (int side = 0; side < 2; ++side) {
          const ProxyInfo* info = side == 0 ? ia : ib;
          // Limits of 1e9 and above, the default among them, count as no limit.
          if (!IsDynamic(info) || info->body->rb->maxDepenetrationVelocity_ >= 1e9f) continue;
          // Bullet's normal points from B towards A, so it is reversed for B to get the direction
          // in which each side leaves the overlap.
          btVector3 nrm = side == 0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
          btRigidBody* body = info->body->body.get();
          btVector3 v = body->getLinearVelocity();
          float vn = v.dot(nrm);
          float lim = info->body->rb->maxDepenetrationVelocity_;
          // Removes only the excess along the normal: leaving at 5 with a limit of 2 takes off 3,
          // and sideways motion stays.
          if (vn > lim) body->setLinearVelocity(v - nrm * (vn - lim));
        }
      }
      ColliderRec* ca = Resolve(oa, p.m_index0);
      ColliderRec* cb = Resolve(ob, p.m_index1);
      if (!ca || !cb) continue;
      if (ca != lastA || cb != lastB) {
        lastA = ca;
        lastB = cb;
        lastPair = -1;
        // On a refusal lastPair stays -1, so further points of the same pair are dropped by the
        // check below.
        if (!ColliderPairAllowed(ca, cb) || (!HasListener(ca) && !HasListener(cb))) continue;
        lastPair = static_cast<long>(pairs_.Touch(ca->col, ca->owner ? ca->owner->rb : nullptr, cb->col,
                                                  cb->owner ? cb->owner->rb : nullptr, ca->isTrigger || cb->isTrigger,
                                                  aFirst));
      }
      if (lastPair < 0) continue;
      ContactPayload& pl = pairs_.payload(static_cast<size_t>(lastPair));
      // Keeps the normal pointing towards the pair's stored first side, whichever order Bullet
      // used.
      btVector3 nrm = aFirst ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
      pl.points.push_back({(p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f, nrm, dist});
      // Sums the impulses along the normals; friction is not part of it.
      pl.impulse += nrm * p.getAppliedImpulse();
    }
  }
  pairs_.EndStep();
}

// Corrects the simulated bodies, then writes their poses to the Transforms. Sleeping bodies and
// kinematic ones without a move target are skipped, so their Transforms stay untouched.
void World::SyncOut(float dt) {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.inWorld) continue;
    btRigidBody* body = b.body.get();
    Rigidbody* rb = b.rb;
    if (rb->isKinematic_ && !b.movedThisStep) continue;
    if (!rb->isKinematic_ && !body->isActive()) continue;
    if (!rb->isKinematic_) {
      if (rb->maxDepenetrationVelocity_ < 1e9f) {
        // Bullet resolves deep overlaps by moving bodies directly (split impulse), not
        // through their velocity: whatever the step moved beyond velocity × dt is the
        // push out of an overlap, and that is what the limit caps.
        btTransform w = body->getWorldTransform();
        btVector3 expected = b.prePos + body->getLinearVelocity() * dt;
        btVector3 extra = w.getOrigin() - expected;
        // A limit of 3 per second at dt 0.02 allows 0.06; an extra move of 0.2 is shortened to
        // that, in the same direction.
        float lim = rb->maxDepenetrationVelocity_ * dt;
        if (extra.length2() > lim * lim) {
          w.setOrigin(expected + extra * (lim / extra.length()));
          body->setCenterOfMassTransform(w);
          body->setInterpolationWorldTransform(w);
        }
      }
      RigidbodyConstraints c = rb->constraints_;
      // Puts frozen coordinates back to exactly what SyncIn recorded, after the overlap correction
      // above. With y frozen at 2, a step ending at 2.003 returns to 2.
      if (c != RigidbodyConstraints::None) {
        btTransform w = body->getWorldTransform();
        btVector3 p = w.getOrigin();
        btVector3 v = body->getLinearVelocity();
        const RigidbodyConstraints axes[3] = {RigidbodyConstraints::FreezePositionX,
                                              RigidbodyConstraints::FreezePositionY,
                                              RigidbodyConstraints::FreezePositionZ};
        bool fix = false;
        for (int k = 0; k < 3; ++k) {
          if (!HasAny(c, axes[k])) continue;
          p[k] = b.pinnedPos[k];
          v[k] = 0;
          fix = true;
        }
        // The rotation is restored only when all three axes are frozen; with fewer, the angular
        // factor does the holding.
        if ((c & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation) {
          w.setRotation(b.pinnedRot);
          body->setAngularVelocity(btVector3(0, 0, 0));
          fix = true;
        }
        if (fix) {
          w.setOrigin(p);
          body->setCenterOfMassTransform(w);
          body->setInterpolationWorldTransform(w);
          body->setLinearVelocity(v);
        }
      }
      btVector3 av = body->getAngularVelocity();
      float lim = rb->maxAngularVelocity_;
      // Shortens the vector to the limit and keeps the axis of rotation.
      if (av.length2() > lim * lim) body->setAngularVelocity(av * (lim / av.length()));
    }
    const btTransform objW = BodyObjectWorld(b);
    Transform* t = b.t;
    btQuaternion q;
    objW.getBasis().getRotation(q);
    t->SetPositionAndRotation(FromBt(objW.getOrigin()), FromBt(q));
    // The write above came from the physics. Without clearing the flag, the next SyncIn would take
    // it for a teleport and wake the body.
    t->ClearHasChanged();
    for (ColliderRec* tr : b.triggers) PlaceAttachedTrigger(*tr, objW);
  }
}

// Fills in the collision as one side sees it. Points are stored with normals towards A, so B gets
// them reversed; each receiver finds normals and impulse pointing towards itself.
void FillContacts(Collision& col, const ContactPayload& p, bool sideA, const Ref<Collider>& self,
                  const Ref<Collider>& other, const Ref<Rigidbody>&) {
  col.contacts.reserve(p.points.size());
  for (const auto& r : p.points) {
    ContactPoint cp;
    cp.point = FromBt(r.point);
    cp.normal = FromBt(sideA ? r.normalTowardsA : -r.normalTowardsA);
    cp.separation = r.separation;
    cp.thisCollider = self;
    cp.otherCollider = other;
    col.contacts.push_back(cp);
  }
  const Vector3 impulse = FromBt(p.impulse);
  col.impulse = sideA ? impulse : -impulse;
}

}  // namespace engine::physics_detail
