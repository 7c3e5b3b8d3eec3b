/*
 * Runs a Box2D world for the engine's 2D components. Registering a component leaves a record, and
 * Flush later turns the records into bodies, fixtures and mass, doing nothing unless
 * structureDirty_ is set. Step notes changed shapes and layers, flushes, copies Transforms in,
 * steps Box2D, copies poses out, gathers touching pairs and delivers them last. Queries call Flush
 * first, so they see colliders added or reshaped since the last step. Each fixture's user data
 * points at its ColliderRec, which leads back to the component and its owning body.
 */
#include "engine/physics2d/World2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/EdgeCollider2D.h"
#include "engine/physics2d/Physics2DSystem.h"
#include "engine/physics2d/PolygonCollider2D.h"

namespace engine::physics2d_detail {

namespace {

// Caps the ray length: the default distance is infinite, and a zero direction component times
// infinity would give Box2D a NaN end point.
constexpr float kMaxRay = 1e5f;
// Points of a line or polygon closer than this are one point to Box2D.
constexpr float kWeld = 0.005f;

class Filter final : public b2ContactFilter {
 public:
  explicit Filter(const World* w) : world_(w) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return world_->FixtureMayCollide(a, b); }

 private:
  const World* world_;
};

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

float SignedArea(const std::vector<Vector2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += Cross(p[i], p[(i + 1) % p.size()]);
  return a * 0.5f;
}

// Drops each point nearer than kWeld to the last point kept, not to its neighbour in the input:
// with x at 0, 0.003 and 0.006 the second goes and the third stays. On a closed path the last
// point is also checked against the first, because the closing edge joins them.
std::vector<Vector2> Weld(const std::vector<Vector2>& in, bool closed) {
  std::vector<Vector2> out;
  for (Vector2 p : in) {
    if (!out.empty() && (p - out.back()).sqrMagnitude() < kWeld * kWeld) continue;
    out.push_back(p);
  }
  if (closed && out.size() > 1 && (out.front() - out.back()).sqrMagnitude() < kWeld * kWeld) out.pop_back();
  return out;
}

// Convex when the corners all turn the same way, whichever the winding. Nearly straight corners
// have no say, so points on one line return true; BuildFixtures checks the area before it asks.
bool IsConvex(const std::vector<Vector2>& p) {
  int sign = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    float c = Cross(p[(i + 1) % p.size()] - p[i], p[(i + 2) % p.size()] - p[(i + 1) % p.size()]);
    if (std::fabs(c) < 1e-9f) continue;
    int s = c > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return true;
}

bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Ear clipping of a simple polygon, counter-clockwise.
std::vector<std::array<Vector2, 3>> Triangulate(std::vector<Vector2> p) {
  std::vector<std::array<Vector2, 3>> tris;
  if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
  // Each pass clips one vertex or leaves the loop, so n points need n - 3 passes; the guard, 33
  // for five points, is only an upper bound.
  size_t guard = p.size() * p.size() + 8;
  while (p.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (size_t i = 0; i < p.size(); ++i) {
      size_t ip = (i + p.size() - 1) % p.size(), in = (i + 1) % p.size();
      Vector2 a = p[ip], b = p[i], c = p[in];
      // Reflex and straight corners are no ears: a triangle there would lie outside the polygon or
      // have no area.
      if (Cross(b - a, c - b) <= 1e-9f) continue;
      bool inside = false;
      for (size_t k = 0; k < p.size() && !inside; ++k)
        if (k != ip && k != i && k != in) inside = InTriangle(p[k], a, b, c);
      if (inside) continue;
      tris.push_back({a, b, c});
      p.erase(p.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple polygon: keep what was found
  }
  if (p.size() == 3) tris.push_back({p[0], p[1], p[2]});
  return tris;
}

bool NearlyEqual(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(a.m[i] - b.m[i]) > 1e-5f) return false;
  return true;
}

}  // namespace

float AngleOf(const Quaternion& q) {
  Vector3 r = q * Vector3::right();
  return std::atan2(r.y, r.x);
}

World& WorldOf(const Component* c) { return c->gameObject()->engine().System<Physics2DSystem>().world(); }

World::World(Engine&) {
  world_ = std::make_unique<b2World>(ToB2(gravity_));
  filter_ = std::make_unique<Filter>(this);
  world_->SetContactFilter(filter_.get());
}

World::~World() {
  // Components can outlive the world; with rec_ cleared, Rigidbody2D's destructor and OnDisable
  // skip RemoveBody instead of following a dead record.
  for (auto& c : colliders_) c->col->rec_ = nullptr;
  for (auto& b : bodies_) b->rb->rec_ = nullptr;
  world_.reset();  // frees every body and fixture
}

// ---------------------------------------------------------------- registration

void World::AddCollider(Collider2D* c) {
  if (colliders_.Add(c->rec_, this, c)) structureDirty_ = true;
}

void World::RemoveCollider(Collider2D* c) {
  const bool had = colliders_.Drop(c->rec_, [this](ColliderRec& rec) {
    // The fixtures go while rec.owner still names the body that holds them. The owner is then
    // marked dirty because its mass distribution has changed.
    DestroyFixtures(rec);
    if (rec.owner) {
      auto& v = rec.owner->colliders;
      v.erase(std::remove(v.begin(), v.end(), &rec), v.end());
      rec.owner->dirty = true;
    }
  });
  if (had) structureDirty_ = true;
}

void World::MarkCollider(Collider2D* c) {
  if (!c->rec_) return;
  c->rec_->shapeDirty = true;
  structureDirty_ = true;
}

void World::AddBody(Rigidbody2D* rb) {
  if (physics_common::AddBodyRecord<Collider2D>(bodies_, rb->rec_, rb, [](Collider2D* c) { return c->rec_; }))
    structureDirty_ = true;
}

void World::RemoveBody(Rigidbody2D* rb) {
  const bool had = bodies_.Drop(rb->rec_, [this, rb](BodyRec& rec) {
    // Box2D frees a body's fixtures along with it, so the records drop theirs first and keep no
    // dangling pointers. ownerDirty makes Flush look for another body further up. shapeDirty is
    // needed too: if there is none, the owner stays null, Flush skips the change of owner, and
    // this flag alone gets the collider rebuilt as static.
    for (ColliderRec* c : rec.colliders) {
      DestroyFixtures(*c);
      c->owner = nullptr;
      c->ownerDirty = true;
      c->shapeDirty = true;
    }
    if (rec.body) {
      // The component keeps the motion, should the body come back.
      rb->velocity_ = FromB2(rec.body->GetLinearVelocity());
      rb->angularVelocity_ = rec.body->GetAngularVelocity() * Mathf::Rad2Deg;
      world_->DestroyBody(rec.body);
    }
  });
  if (had) structureDirty_ = true;
}

BodyRec* World::FindOwner(Collider2D* c) const {
  return physics_common::BodyAbove<Rigidbody2D>(c->transform(), [](Rigidbody2D* rb) { return rb->rec_; });
}

// ---------------------------------------------------------------- building

void World::DestroyFixtures(ColliderRec& c) {
  if (b2Body* body = BodyOf(c))
    for (b2Fixture* f : c.fixtures) body->DestroyFixture(f);
  c.fixtures.clear();
  if (c.ownBody) {
    world_->DestroyBody(c.ownBody);
    c.ownBody = nullptr;
  }
}

// Maps collider-local points into the frame of its body, which has a position and a z angle but no
// scale. Scale therefore ends up in the shape: a 1 x 1 box on a static object scaled (2, 3) gets
// corners at x = ±1 and y = ±1.5. Moving or turning such an object in the plane leaves the matrix
// as it was, so SyncIn only has to move the body.
Matrix4x4 World::ColliderToBody(const ColliderRec& c) const {
  const Transform* bt = c.owner ? c.owner->rb->transform() : c.col->transform();
  Vector3 p = bt->position();
  Matrix4x4 body = Matrix4x4::TRS(
      {p.x, p.y, 0}, Quaternion::AngleAxis(AngleOf(bt->rotation()) * Mathf::Rad2Deg, {0, 0, 1}), Vector3::one());
  return body.inverse() * c.col->transform()->localToWorldMatrix();
}

void World::BuildFixtures(ColliderRec& c) {
  DestroyFixtures(c);
  c.shapeDirty = false;
  c.layerSeen = c.col->gameObject()->layer();
  b2Body* body = nullptr;
  if (c.owner) {
    body = c.owner->body;
    c.owner->dirty = true;
  } else {
    Transform* t = c.col->transform();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(Vector2(t->position()));
    def.angle = AngleOf(t->rotation());
    c.ownBody = world_->CreateBody(&def);
    body = c.ownBody;
  }
  if (!body) return;
  const Matrix4x4 rel = ColliderToBody(c);
  c.placedWith = rel;
  const Vector2 off = c.col->offset();
  auto P = [&](Vector2 local) {
    Vector3 q = rel.MultiplyPoint3x4({local.x + off.x, local.y + off.y, 0});
    return Vector2{q.x, q.y};
  };
  // The lengths of the first two columns are the x and y scale. A circle can't become an ellipse,
  // so radii take the larger one: radius 0.5 under scale (2, 3) becomes 1.5.
  const float sx = Vector2{rel.at(0, 0), rel.at(1, 0)}.magnitude();
  const float sy = Vector2{rel.at(0, 1), rel.at(1, 1)}.magnitude();
  const float scale = std::max(sx, sy);

  b2FixtureDef fd;
  fd.density = c.col->density();
  fd.friction = c.col->friction();
  fd.restitution = c.col->bounciness();
  fd.isSensor = c.col->isTrigger();
  // Box2D hands this pointer back in contacts and queries, so the record must keep its address
  // while its fixtures live.
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  // Returns false and adds nothing for fewer than three distinct points or almost no area. At most
  // b2_maxPolygonVertices points fit in v: boxes pass four, triangles three, and other polygons
  // are counted before the call.
  auto addPolygon = [&](const std::vector<Vector2>& pts) {
    std::vector<Vector2> w = Weld(pts, true);
    if (w.size() < 3 || std::fabs(SignedArea(w)) < 1e-6f) return false;
    b2Vec2 v[b2_maxPolygonVertices];
    for (size_t i = 0; i < w.size(); ++i) v[i] = ToB2(w[i]);
    b2PolygonShape shape;
    shape.Set(v, static_cast<int32>(w.size()));
    fd.shape = &shape;
    c.fixtures.push_back(body->CreateFixture(&fd));
    return true;
  };
  const std::string& name = c.col->name();

  if (auto* circle = dynamic_cast<CircleCollider2D*>(c.col)) {
    b2CircleShape shape;
    shape.m_p = ToB2(P({0, 0}));
    shape.m_radius = std::max(1e-4f, circle->radius() * scale);
    fd.shape = &shape;
    c.fixtures.push_back(body->CreateFixture(&fd));
  } else if (auto* box = dynamic_cast<BoxCollider2D*>(c.col)) {
    Vector2 h = box->size() * 0.5f;
    if (!addPolygon({P({-h.x, -h.y}), P({h.x, -h.y}), P({h.x, h.y}), P({-h.x, h.y})}))
      Log::Error("BoxCollider2D \"" + name + "\" has no area; it collides with nothing");
  } else if (auto* poly = dynamic_cast<PolygonCollider2D*>(c.col)) {
    std::vector<Vector2> pts;
    for (Vector2 p : poly->points()) pts.push_back(P(p));
    pts = Weld(pts, true);
    bool ok = false;
    if (pts.size() >= 3 && std::fabs(SignedArea(pts)) >= 1e-6f) {
      if (pts.size() <= b2_maxPolygonVertices && IsConvex(pts)) {
        ok = addPolygon(pts);
      } else {
        // addPolygon stands on the left of the || so that it runs for each triangle, even once ok
        // is true.
        for (auto& tri : Triangulate(pts)) ok = addPolygon({tri[0], tri[1], tri[2]}) || ok;
      }
    }
    if (!ok)
      Log::Error("PolygonCollider2D \"" + name + "\" needs three points enclosing an area; it collides with nothing");
  } else if (auto* edge = dynamic_cast<EdgeCollider2D*>(c.col)) {
    std::vector<Vector2> pts;
    for (Vector2 p : edge->points()) pts.push_back(P(p));
    pts = Weld(pts, false);
    if (pts.size() < 2) {
      Log::Warning("EdgeCollider2D \"" + name + "\" needs two points apart; it collides with nothing");
    } else {
      for (size_t i = 0; i + 1 < pts.size(); ++i) {
        b2EdgeShape shape;
        shape.SetTwoSided(ToB2(pts[i]), ToB2(pts[i + 1]));
        shape.m_radius = std::max(b2_polygonRadius, edge->edgeRadius() * scale);
        fd.shape = &shape;
        c.fixtures.push_back(body->CreateFixture(&fd));
      }
    }
  }
}

void World::ApplyBodySettings(BodyRec& b) {
  if (!b.body) return;
  Rigidbody2D* rb = b.rb;
  b2BodyType type = rb->bodyType_ == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                    : rb->bodyType_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                                  : b2_staticBody;
  // Box2D works the mass out from the fixtures when the type changes, so the record is marked
  // dirty for ApplyMass to set the component's mass again at the next Flush.
  if (b.body->GetType() != type) {
    b.body->SetType(type);
    b.dirty = true;
    structureDirty_ = true;
  }
  b.body->SetGravityScale(rb->gravityScale_);
  b.body->SetLinearDamping(rb->drag_);
  b.body->SetAngularDamping(rb->angularDrag_);
  b.body->SetFixedRotation(HasAny(rb->constraints_, RigidbodyConstraints2D::FreezeRotation));
  b.body->SetBullet(rb->continuous_);
  if (b.body->IsEnabled() != rb->simulated_) b.body->SetEnabled(rb->simulated_);
}

void World::ApplyMass(BodyRec& b) {
  b.dirty = false;
  if (!b.body || b.body->GetType() != b2_dynamicBody) return;
  // Recomputes the mass from the fixtures' densities, so the scaling starts from the shapes and
  // not from an earlier result. With shapes weighing 4 and mass_ at 2, k is 0.5 and the inertia
  // halves while the centre stays.
  b.body->ResetMassData();
  b2MassData md;
  b.body->GetMassData(&md);
  const float m = b.rb->mass_;
  const bool hasArea = md.mass > 0 && b.body->GetInertia() > 0;
  if (hasArea) {
    // Box2D's inertia here is about the body origin: scaling it with the mass keeps
    // the shape's distribution.
    float k = m / md.mass;
    md.I *= k;
  } else {
    md.center = b2Vec2(0, 0);
    md.I = m * 0.1f;  // lines and points still turn when hit off-centre
  }
  md.mass = m;
  b.body->SetMassData(&md);
}

// The order matters: bodies first, since fixtures need one to sit on; then owners, which decide
// that body; then fixtures, which mark their owner dirty; then mass, worked out from the finished
// fixtures. Records already up to date are passed over.
void World::Flush() {
  if (!structureDirty_) return;
  structureDirty_ = false;
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (b.body) continue;
    Rigidbody2D* rb = b.rb;
    Transform* t = rb->transform();
    b2BodyDef def;
    def.type = rb->bodyType_ == RigidbodyType2D::Dynamic     ? b2_dynamicBody
               : rb->bodyType_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                             : b2_staticBody;
    def.position = ToB2(Vector2(t->position()));
    def.angle = AngleOf(t->rotation());
    def.linearVelocity = ToB2(rb->velocity_);
    def.angularVelocity = rb->angularVelocity_ * Mathf::Deg2Rad;
    b.body = world_->CreateBody(&def);
    ApplyBodySettings(b);
    // The body was just created at this pose, so SyncIn must not take an earlier move for a
    // teleport.
    t->ClearHasChanged();
    b.dirty = true;
  }
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    if (!physics_common::TakeOwnerMark(c)) continue;
    BodyRec* o = FindOwner(c.col);
    if (o == c.owner) continue;
    DestroyFixtures(c);
    if (c.owner) {
      auto& v = c.owner->colliders;
      v.erase(std::remove(v.begin(), v.end(), &c), v.end());
      c.owner->dirty = true;
    }
    c.owner = o;
    if (o) o->colliders.push_back(&c);
    c.shapeDirty = true;
  }
  for (auto& up : colliders_)
    if (up->shapeDirty) BuildFixtures(*up);
  for (auto& up : bodies_)
    if (up->dirty) ApplyMass(*up);
  structureDirty_ = false;
}

// ---------------------------------------------------------------- filters

bool World::FixtureMayCollide(const b2Fixture* a, const b2Fixture* b) const {
  const ColliderRec* ca = RecOf(a);
  const ColliderRec* cb = RecOf(b);
  if (!ca || !cb || ca == cb) return false;
  // Colliders of one body don't collide with each other. The null check keeps two colliders
  // without a Rigidbody2D from counting as one body.
  if (ca->owner && ca->owner == cb->owner) return false;
  // The step refilters a collider whose layer moved before Box2D asks again.
  return LayersCollide(ca->layerSeen, cb->layerSeen);
}

bool World::AcceptForQuery(const ColliderRec* c, int mask) const {
  if (!c || !c->col) return false;
  if (c->col->isTrigger() && !queriesHitTriggers) return false;
  // The unsigned cast makes the bit test independent of the mask's sign, and & 31 keeps the shift
  // in range. With ~(1 << 2), layer 2 yields 0 and is refused while layer 0 yields 1.
  return (static_cast<uint32_t>(mask) >> (c->col->gameObject()->layer() & 31)) & 1u;
}

void World::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The table holds which layers do collide, hence !ignore. Existing contacts keep their old
  // verdict until Refilter has Box2D ask the filter again.
  if (!layers_.Set(a, b, !ignore, "Physics2D.IgnoreLayerCollision")) return;
  for (auto& c : colliders_)
    for (b2Fixture* f : c->fixtures) f->Refilter();
}

void World::SetGravity(Vector2 g) {
  gravity_ = g;
  world_->SetGravity(ToB2(g));
  for (auto& b : bodies_)
    if (b->body && b->body->GetType() == b2_dynamicBody) b->body->SetAwake(true);
}

// ---------------------------------------------------------------- the step

void World::Step(float dt) {
  // SyncIn divides by dt, so a zero or negative step ends here, before any state changes.
  if (dt <= 0) return;
  lastDt_ = dt;
  ++stepCount_;
  // Reparenting, rescaling and bones moving children of a body reshape fixtures.
  bool listeners = false;
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    Transform* t = c.t;
    if (physics_common::MarkIfReparented(c)) structureDirty_ = true;
    // A changed Transform alone is no reason to rebuild; a new pose or scale relative to the body
    // is. A child riding along with its body passes NearlyEqual, whereas one moved or scaled by
    // itself is rebuilt.
    if (t->hasChanged() && !c.shapeDirty && !NearlyEqual(ColliderToBody(c), c.placedWith)) {
      c.shapeDirty = true;
      structureDirty_ = true;
    }
    const GameObject* go = c.col->gameObject();
    listeners = listeners || go->behaviourCount() > 0;
    int layer = go->layer();
    if (layer != c.layerSeen) {
      c.layerSeen = layer;
      for (b2Fixture* f : c.fixtures) f->Refilter();
    }
  }
  mayHaveListeners_ = listeners;
  // Flush comes first so that SyncIn finds new bodies in place. Deliver comes last, when no loop
  // over records or Box2D's contact list is under way, as callbacks may create or destroy objects.
  Flush();
  SyncIn(dt);
  world_->Step(dt, 8, 3);
  SyncOut();
  GatherContacts();
  pairs_.Deliver();
}

void World::SyncIn(float dt) {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.body) continue;
    b2Body* body = b.body;
    Transform* t = b.t;
    if (b.rb->gameObject()->behaviourCount() > 0) mayHaveListeners_ = true;
    // A Transform still marked as changed was moved by the game, since SyncOut clears the mark
    // after its own writes. The teleport comes before any requested move, so a kinematic move is
    // measured from the new place.
    if (t->hasChanged()) {
      body->SetTransform(ToB2(Vector2(t->position())), AngleOf(t->rotation()));
      if (body->GetType() != b2_staticBody) body->SetAwake(true);
      t->ClearHasChanged();
    }
    b.movedThisStep = false;
    if (b.hasMovePos || b.hasMoveRot) {
      b2Vec2 target = b.hasMovePos ? ToB2(b.movePos) : body->GetPosition();
      float angle = b.hasMoveRot ? b.moveRot * Mathf::Deg2Rad : body->GetAngle();
      if (body->GetType() == b2_kinematicBody) {
        // Kinematic bodies get the velocity that covers the gap in this one step: 0.1 units at dt
        // 0.02 gives 5 units per second. A move of position alone sets the angular velocity to 0,
        // and a rotation alone the linear one.
        body->SetLinearVelocity((1.0f / dt) * (target - body->GetPosition()));
        body->SetAngularVelocity((angle - body->GetAngle()) / dt);
        b.movedThisStep = true;
      } else {
        body->SetTransform(target, angle);
        body->SetAwake(true);
      }
      b.hasMovePos = b.hasMoveRot = false;
    }
    RigidbodyConstraints2D c = b.rb->constraints_;
    if (HasAny(c, RigidbodyConstraints2D::FreezePosition)) {
      b2Vec2 v = body->GetLinearVelocity();
      if (HasAny(c, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
      if (HasAny(c, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
      body->SetLinearVelocity(v);
      // Taken after teleports and moves, so those may shift a frozen body; SyncOut undoes only
      // what the solver does.
      b.pinned = body->GetPosition();
    }
  }
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    if (!c.ownBody || !c.t->hasChanged()) continue;
    Transform* t = c.t;
    t->ClearHasChanged();
    c.ownBody->SetTransform(ToB2(Vector2(t->position())), AngleOf(t->rotation()));
  }
}

void World::SyncOut() {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.body) continue;
    b2Body* body = b.body;
    if (body->GetType() == b2_staticBody || !body->IsAwake() || !body->IsEnabled()) continue;
    RigidbodyConstraints2D c = b.rb->constraints_;
    if (HasAny(c, RigidbodyConstraints2D::FreezePosition)) {
      b2Vec2 p = body->GetPosition();
      b2Vec2 v = body->GetLinearVelocity();
      // Zero velocity going in doesn't stop contacts from pushing the body, so the frozen axis is
      // put back to its pinned value.
      if (HasAny(c, RigidbodyConstraints2D::FreezePositionX)) p.x = b.pinned.x, v.x = 0;
      if (HasAny(c, RigidbodyConstraints2D::FreezePositionY)) p.y = b.pinned.y, v.y = 0;
      body->SetTransform(p, body->GetAngle());
      body->SetLinearVelocity(v);
    }
    if (b.movedThisStep) {
      // A kinematic move lasts one step.
      body->SetLinearVelocity(b2Vec2(0, 0));
      body->SetAngularVelocity(0);
    }
    Transform* t = b.t;
    // A body at the top of the hierarchy (the usual case) has its world pose in its
    // local values: no world matrix is worked out just to be replaced.
    const bool top = t->parent() == nullptr;
    const Vector3 old = top ? t->localPosition() : t->position();
    const Quaternion oldRot = top ? t->localRotation() : t->rotation();
    const float half = body->GetAngle() * 0.5f;
    Quaternion turn{0, 0, std::sin(half), std::cos(half)};
    // An object flipped 180 degrees about y has its x axis pointing left, so AngleOf gives 180.
    // Taking that turn out of oldRot leaves a pure flip to combine with the body's new angle.
    if (oldRot.x != 0 || oldRot.y != 0) {
      // Only the turn about z belongs to the physics; a flip about x or y stays.
      turn = turn * (Quaternion::AngleAxis(-AngleOf(oldRot) * Mathf::Rad2Deg, {0, 0, 1}) * oldRot);
    }
    b2Vec2 p = body->GetPosition();
    if (top) {
      t->SetLocalPosition({p.x, p.y, old.z});
      t->SetLocalRotation(turn);
    } else {
      t->SetPositionAndRotation({p.x, p.y, old.z}, turn);
    }
    // Without this the next SyncIn would take the pose just written for a move by the game,
    // teleport the body and wake it.
    t->ClearHasChanged();
  }
}

bool World::HasListener(ColliderRec* c) {
  return physics_common::HasListener(c->col->gameObject(), c->owner ? c->owner->rb->gameObject() : nullptr);
}

void World::GatherContacts() {
  // Even with no listeners left, pairs from earlier steps still have to pass through BeginStep and
  // EndStep, so the shortcut also needs pairs_ to be empty.
  if (!mayHaveListeners_ && pairs_.empty()) return;
  pairs_.BeginStep();
  for (b2Contact* ct = world_->GetContactList(); ct; ct = ct->GetNext()) {
    if (!ct->IsTouching() || !ct->IsEnabled()) continue;
    ColliderRec* ca = RecOf(ct->GetFixtureA());
    ColliderRec* cb = RecOf(ct->GetFixtureB());
    if (!ca || !cb || ca == cb) continue;
    if (!HasListener(ca) && !HasListener(cb)) continue;
    bool aFirst = true;
    const size_t pair =
        pairs_.Touch(ca->col, ca->owner ? ca->owner->rb : nullptr, cb->col, cb->owner ? cb->owner->rb : nullptr,
                     ca->col->isTrigger() || cb->col->isTrigger(), aFirst);
    // Box2D works out no manifold for sensors, so the pair is kept but gets no points.
    if (ct->GetFixtureA()->IsSensor() || ct->GetFixtureB()->IsSensor()) continue;
    b2WorldManifold wm;
    ct->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A to fixture B.
    Vector2 towardsFirst = FromB2(-wm.normal);
    // With A below B the normal is (0, 1) and the vector towards A is (0, -1); if the pair lists B
    // first, it flips back to (0, 1).
    if (!aFirst) towardsFirst = -towardsFirst;
    auto& points = pairs_.payload(pair).points;
    for (int i = 0; i < ct->GetManifold()->pointCount; ++i)
      points.push_back({FromB2(wm.points[i]), towardsFirst, wm.separations[i]});
  }
  pairs_.EndStep();
}

// Fills in one side's view of a pair. Stored normals point towards side A, so a stored (0, 1)
// reaches A as it is and B as (0, -1). Contacts are appended to whatever col already holds.
void FillContacts(Collision2D& col, const ContactPayload& p, bool sideA, const Ref<Collider2D>& self,
                  const Ref<Collider2D>& other, const Ref<Rigidbody2D>& selfBody) {
  col.otherCollider = self;
  col.otherRigidbody = selfBody;
  for (const auto& r : p.points) {
    ContactPoint2D cp;
    cp.point = r.point;
    cp.normal = sideA ? r.normalTowardsA : -r.normalTowardsA;
    cp.separation = r.separation;
    cp.collider = other;
    cp.otherCollider = self;
    col.contacts.push_back(cp);
  }
}

// ---------------------------------------------------------------- queries

std::vector<Collider2D*> World::OverlapPoint(Vector2 p, int mask, bool firstOnly) {
  Flush();
  struct Cb final : b2QueryCallback {
    World* w;
    b2Vec2 p;
    int mask;
    bool first;
    std::vector<Collider2D*> out;
    bool ReportFixture(b2Fixture* f) override {
      ColliderRec* c = reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
      if (!w->AcceptForQuery(c, mask) || !f->TestPoint(p)) return true;
      // A polygon split into triangles can match twice on a shared edge, but its collider is
      // listed once.
      if (std::find(out.begin(), out.end(), c->col) == out.end()) out.push_back(c->col);
      // False ends the query, so the first match is whichever fixture Box2D reports first, not the
      // nearest or topmost.
      return !first;
    }
  } cb;
  cb.w = this;
  cb.p = ToB2(p);
  cb.mask = mask;
  cb.first = firstOnly;
  b2AABB box;
  box.lowerBound = cb.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = cb.p + b2Vec2(1e-4f, 1e-4f);
  world_->QueryAABB(&cb, box);
  return cb.out;
}

// Takes neither a layer mask nor the trigger setting into account, unlike the queries, and is
// false for a collider without a record.
bool World::ColliderContains(const Collider2D* col, Vector2 p) {
  Flush();
  if (!col->rec_) return false;
  for (b2Fixture* f : col->rec_->fixtures)
    if (f->TestPoint(ToB2(p))) return true;
  return false;
}

Collider2D* World::OverlapCircle(Vector2 p, float r, int mask) {
  Flush();
  if (r <= 0) {
    auto hits = OverlapPoint(p, mask, true);
    return hits.empty() ? nullptr : hits[0];
  }
  struct Cb final : b2QueryCallback {
    World* w;
    b2CircleShape circle;
    b2Transform xf;
    int mask;
    Collider2D* found = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      ColliderRec* c = reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
      if (!w->AcceptForQuery(c, mask)) return true;
      for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
        if (b2TestOverlap(&circle, 0, f->GetShape(), i, xf, f->GetBody()->GetTransform())) {
          found = c->col;
          return false;
        }
      }
      return true;
    }
  } cb;
  cb.w = this;
  cb.circle.m_radius = r;
  cb.xf.Set(ToB2(p), 0);
  cb.mask = mask;
  b2AABB box;
  box.lowerBound = ToB2(p) - b2Vec2(r, r);
  box.upperBound = ToB2(p) + b2Vec2(r, r);
  world_->QueryAABB(&cb, box);
  return cb.found;
}

namespace {
RaycastHit2D MakeHit(const ColliderRec* c, Vector2 point, Vector2 normal, float fraction, float length) {
  RaycastHit2D h;
  h.point = point;
  h.normal = normal;
  h.fraction = fraction;
  h.distance = fraction * length;
  h.collider = c->col;
  h.rigidbody = c->owner ? c->owner->rb : nullptr;
  h.transform = c->owner ? c->owner->rb->transform() : c->col->transform();
  return h;
}
}  // namespace

std::vector<RaycastHit2D> World::RaycastAll(Vector2 origin, Vector2 direction, float distance, int mask) {
  Flush();
  std::vector<RaycastHit2D> out;
  const bool pointOnly = direction.sqrMagnitude() < 1e-20f || !(distance > 1e-6f);
  Vector2 dir = pointOnly ? Vector2::zero() : direction.normalized();
  if (queriesStartInColliders || pointOnly) {
    for (Collider2D* c : OverlapPoint(origin, mask, false)) out.push_back(MakeHit(c->rec_, origin, -dir, 0, 0));
  }
  if (pointOnly) return out;
  // Fractions are relative to this capped length: an endless ray that hits 10 units away reports
  // 0.0001.
  const float len = std::min(distance, kMaxRay);
  struct Cb final : b2RayCastCallback {
    World* w;
    int mask;
    std::vector<std::pair<ColliderRec*, std::pair<float, std::pair<b2Vec2, b2Vec2>>>> hits;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
      ColliderRec* c = reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
      // To Box2D, -1 means ignore this fixture and go on; 1 keeps the ray at full length so that
      // farther colliders are reported too.
      if (!w->AcceptForQuery(c, mask)) return -1;
      hits.push_back({c, {fraction, {point, normal}}});
      return 1;
    }
  } cb;
  cb.w = this;
  cb.mask = mask;
  world_->RayCast(&cb, ToB2(origin), ToB2(origin + dir * len));
  // One hit per collider: reports come in no set order and a collider can have several fixtures,
  // so the smallest fraction wins.
  std::unordered_map<const ColliderRec*, size_t> nearest;
  for (size_t i = 0; i < cb.hits.size(); ++i) {
    auto [it, fresh] = nearest.emplace(cb.hits[i].first, i);
    if (!fresh && cb.hits[i].second.first < cb.hits[it->second].second.first) it->second = i;
  }
  for (auto& entry : nearest) {
    const ColliderRec* c = entry.first;
    size_t i = entry.second;
    // Already listed at the origin with distance 0; other fixtures of the same collider may still
    // be struck farther on.
    if (std::any_of(out.begin(), out.end(), [&](const RaycastHit2D& h) { return h.collider.get() == c->col; }))
      continue;
    auto& hv = cb.hits[i].second;
    out.push_back(MakeHit(c, FromB2(hv.second.first), FromB2(hv.second.second), hv.first, len));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
  return out;
}

RaycastHit2D World::Raycast(Vector2 origin, Vector2 direction, float distance, int mask) {
  Flush();
  const bool pointOnly = direction.sqrMagnitude() < 1e-20f || !(distance > 1e-6f);
  Vector2 dir = pointOnly ? Vector2::zero() : direction.normalized();
  // Box2D's ray cast misses a solid shape it starts inside, so this case needs a test of its own.
  if (queriesStartInColliders || pointOnly) {
    auto inside = OverlapPoint(origin, mask, true);
    if (!inside.empty()) return MakeHit(inside[0]->rec_, origin, -dir, 0, 0);
  }
  if (pointOnly) return {};
  const float len = std::min(distance, kMaxRay);
  struct Cb final : b2RayCastCallback {
    World* w;
    int mask;
    ColliderRec* best = nullptr;
    b2Vec2 point, normal;
    float fraction = 1;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
      ColliderRec* c = reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
      if (!w->AcceptForQuery(c, mask)) return -1;
      best = c;
      point = p;
      normal = n;
      fraction = fr;
      // Returning the fraction clips the ray there, so a later report is at least as near and can
      // replace best without a comparison.
      return fr;
    }
  } cb;
  cb.w = this;
  cb.mask = mask;
  world_->RayCast(&cb, ToB2(origin), ToB2(origin + dir * len));
  if (!cb.best) return {};
  return MakeHit(cb.best, FromB2(cb.point), FromB2(cb.normal), cb.fraction, len);
}

}  // namespace engine::physics2d_detail
