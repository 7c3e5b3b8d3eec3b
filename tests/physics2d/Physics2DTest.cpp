// 2D bodies and colliders on the headless engine: gravity scale, drawn lines, sensors,
// contacts, forces, constraints and the point and ray queries the mini games use.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/EdgeCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/PolygonCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace physics2dtest {
namespace {

using namespace engine;

// Names are copied as text, so an event can still be checked after the objects in it are
// destroyed. Log2D fills this struct by position in braces, so the order of the members matters;
// those left out, as in the trigger events, keep their defaults.
struct Event2D {
  std::string kind, receiver, other, otherBody;
  Vector2 normal;
  int contacts = 0;
  // Collisions: this side's collider, both sides' bodies ("" for none), this side's
  // velocity minus the other's.
  std::string self = "", body = "", selfBody = "";
  Vector2 relativeVelocity = {};
};

// Several of these can write to one list, which then also shows the order in which different
// receivers were called. The list is borrowed and must outlive the component.
class Log2D : public Behaviour {
 public:
  explicit Log2D(std::vector<Event2D>* log) : log_(log) {}
  void OnCollisionEnter2D(const Collision2D& c) override { Add("CollisionEnter", c); }
  void OnCollisionStay2D(const Collision2D& c) override { Add("CollisionStay", c); }
  void OnCollisionExit2D(const Collision2D& c) override { Add("CollisionExit", c); }
  void OnTriggerEnter2D(Collider2D* o) override { log_->push_back({"TriggerEnter", name(), o ? o->name() : "<null>", "", {}, 0}); }
  void OnTriggerStay2D(Collider2D* o) override { log_->push_back({"TriggerStay", name(), o ? o->name() : "<null>", "", {}, 0}); }
  void OnTriggerExit2D(Collider2D* o) override { log_->push_back({"TriggerExit", name(), o ? o->name() : "<null>", "", {}, 0}); }

 private:
  // In a Collision2D the plain names mean the far side and the names with "other" mean the
  // receiver's own, so self and selfBody are read from otherCollider and otherRigidbody. Without
  // contact points the normal stays at zero.
  void Add(const char* kind, const Collision2D& c) {
    Event2D e{kind, name(), c.collider ? c.collider->name() : "", c.gameObject ? c.gameObject->name() : "", {}, c.contactCount()};
    if (!c.contacts.empty()) e.normal = c.contacts[0].normal;
    e.self = c.otherCollider ? c.otherCollider->name() : "";
    e.body = c.rigidbody ? c.rigidbody->name() : "";
    e.selfBody = c.otherRigidbody ? c.otherRigidbody->name() : "";
    e.relativeVelocity = c.relativeVelocity;
    log_->push_back(e);
  }
  std::vector<Event2D>* log_;
};

class Physics2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessSettings s;
    // The expected values below are worked out from this frame length: ten frames are 0.2 s.
    s.frameDelta = 0.02;
    engine = MakeHeadlessEngine(s);
  }
  // The engine has to go while events still exists, since Log2D components point into it. Members
  // are destroyed in reverse order of declaration, so without this reset the list would go first.
  void TearDown() override { engine.reset(); }
  void Steps(int n) { engine->RunFrames(n); }

  GameObject* Ball(const std::string& name, Vector2 pos, float radius = 0.25f) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({pos.x, pos.y, 0});
    go->AddComponent<CircleCollider2D>()->SetRadius(radius);
    go->AddComponent<Rigidbody2D>();
    return go;
  }
  // The box gets no Rigidbody2D. It stays where it is put, and collision events that involve it
  // have an empty name for its body.
  GameObject* StaticBox(const std::string& name, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({pos.x, pos.y, 0});
    go->AddComponent<BoxCollider2D>()->SetSize(size);
    return go;
  }
  // Counts per receiver, so one contact between two objects that both carry a Log2D counts once
  // for each of them.
  int Count(const std::string& kind, const std::string& receiver) const {
    int n = 0;
    for (auto& e : events) n += e.kind == kind && e.receiver == receiver;
    return n;
  }

  // The member has the same name as the namespace. Calls such as engine::Destroy still work in the
  // tests, because a name before :: is looked up among namespaces and types, not variables.
  std::unique_ptr<Engine> engine;
  std::vector<Event2D> events;
};

TEST_F(Physics2DTest, GravityScaleZeroHoldsABallStillUntilSetToTwo) {
  GameObject* ball = Ball("Ball", {0, 5});
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  Steps(100);  // long enough for the body to fall asleep
  EXPECT_FLOAT_EQ(ball->transform()->position().y, 5);
  EXPECT_TRUE(rb->IsSleeping());
  // The body is asleep at this point, so the new scale must also wake it. Ten steps at twice the
  // gravity then give 9.81 * 2 * 0.2, about 3.9 m/s, and a fall of about 0.43 m.
  rb->SetGravityScale(2);
  Steps(10);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 2 * 10 * 0.02f, 1e-3f);
  EXPECT_LT(ball->transform()->position().y, 5 - 0.3f);
}

TEST_F(Physics2DTest, WorldGravityCanBeSwitchedOffAndBack) {
  GameObject* dino = Ball("Player", {0, 50});
  auto* rb = dino->GetComponent<Rigidbody2D>();
  Steps(10);
  Physics2D::SetGravity({0, 0});
  // Gravity is already off when the speed is read, and no step has run since, so v is the speed
  // the ball should keep for the next 65 steps.
  float v = rb->velocity().y;
  Steps(65);  // the level banner
  EXPECT_NEAR(rb->velocity().y, v, 1e-4f) << "no gravity: it keeps its speed";
  Physics2D::SetGravity({0, -9.81f});
  Steps(10);
  EXPECT_NEAR(rb->velocity().y, v - 9.81f * 0.2f, 1e-3f);
  EXPECT_EQ(Physics2D::gravity(), Vector2(0, -9.81f));
}

// The puzzle: a stroke drawn from lower right to upper left becomes a line; a ball
// dropped on its high end rolls down, falls off and drops through the target sensor.
TEST_F(Physics2DTest, BallRollsDownADrawnEdgeAndLandsOnASensorOnce) {
  GameObject* line = GameObject::Create("Line");
  auto* edge = line->AddComponent<EdgeCollider2D>();
  std::vector<Vector2> stroke;
  for (int i = 0; i <= 40; ++i) {
    float t = static_cast<float>(i) / 40;
    stroke.push_back({5 - 10 * t, 5 * t});
    stroke.push_back({5 - 10 * t, 5 * t});  // fingers repeat points; they are merged
  }
  edge->SetPoints(stroke);
  // The sensor covers x 5 to 15 and y -3.5 to -2.5. The line ends at (5, 0), so a ball that rolls
  // off it to the right falls into the sensor's range.
  GameObject* target = StaticBox("Target", {10, -3}, {10, 1});
  target->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
  target->AddComponent<Log2D>(&events);
  // At x -4.5 the line is 4.75 high, so the ball drops about a metre before it lands near the
  // upper end.
  GameObject* ball = Ball("Ball", {-4.5f, 6});
  ball->AddComponent<Log2D>(&events);
  line->AddComponent<Log2D>(&events);
  Steps(300);
  EXPECT_GE(Count("CollisionEnter", "Line"), 1) << "the ball landed on the line";
  EXPECT_EQ(Count("TriggerEnter", "Target"), 1);
  EXPECT_EQ(Count("TriggerEnter", "Ball"), 1);
  EXPECT_EQ(Count("TriggerExit", "Target"), 1) << "it fell on through";
  for (auto& e : events) {
    if (e.receiver == "Target") {
      EXPECT_EQ(e.other, "Ball");
    }
  }
  // The sensor's underside is at -3.5 and the ball's radius is 0.25, so below -4 the ball has left
  // it completely. That is why exactly one exit can be expected.
  EXPECT_LT(ball->transform()->position().y, -4);
  EXPECT_GT(ball->transform()->position().x, 5);
  EXPECT_NE(ball->GetComponent<Rigidbody2D>()->rotation(), 0) << "it rolled";
}

TEST_F(Physics2DTest, DrawnLineOnADynamicBodyFallsAndRestsOnTheFloor) {
  StaticBox("Floor", {0, -0.5f}, {20, 1});
  GameObject* line = GameObject::Create("Line");
  line->transform()->SetPosition({0, 3, 0});
  line->AddComponent<EdgeCollider2D>()->SetPoints({{-2, 0}, {-1, 0.1f}, {0, 0}, {1, 0.1f}, {2, 0}});
  line->GetComponent<EdgeCollider2D>()->SetEdgeRadius(0.1f);
  auto* rb = line->AddComponent<Rigidbody2D>();
  Steps(150);
  // The lowest points of the line have a local y of 0 and the edge radius adds 0.1 around them, so
  // on a floor whose top is at 0 the object comes to rest near y 0.1.
  EXPECT_NEAR(line->transform()->position().y, 0.1f, 0.1f);
  EXPECT_TRUE(rb->IsSleeping() || rb->velocity().magnitude() < 0.05f);
}

TEST_F(Physics2DTest, FallingBodyReportsTheFloorWithAnUpwardNormal) {
  StaticBox("_Floor", {0, -0.5f}, {20, 1});
  GameObject* dino = Ball("Player", {0, 2});
  dino->AddComponent<Log2D>(&events);
  // The ball falls 1.75 m, which takes about 30 of these 80 steps. The rest is spent lying on the
  // floor and supplies the stay events counted below.
  Steps(80);
  ASSERT_EQ(Count("CollisionEnter", "Player"), 1);
  // The first event is the landing itself: the ball is the one object with a listener, and a
  // contact reports its enter before any stay. The count asserted above also ensures that the list
  // is not empty.
  const Event2D& e = events.front();
  EXPECT_EQ(e.other, "_Floor");
  EXPECT_EQ(e.otherBody, "_Floor");
  EXPECT_GE(e.contacts, 1);
  EXPECT_NEAR(e.normal.y, 1, 1e-3f);
  EXPECT_GT(Count("CollisionStay", "Player"), 10);
  // At 8 m/s upwards the ball is more than a metre above the floor after 0.2 s, so the contact
  // ends once and no second landing falls within the ten steps.
  dino->GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
  Steps(10);
  EXPECT_EQ(Count("CollisionExit", "Player"), 1);
}

// The ball and the floor hear one landing, each from its own side: the sides' colliders
// and bodies swap places and the normal and the relative velocity turn round.
TEST_F(Physics2DTest, TheTwoSidesOfAContactSeeItTurnedRound) {
  GameObject* floor = StaticBox("_Floor", {0, -0.5f}, {20, 1});
  GameObject* ball = Ball("Ball", {0, 0.5f});
  ball->GetComponent<Rigidbody2D>()->SetVelocity({3, 0});
  ball->AddComponent<Log2D>(&events);
  floor->AddComponent<Log2D>(&events);
  Steps(20);
  ASSERT_EQ(Count("CollisionEnter", "Ball"), 1);
  ASSERT_EQ(Count("CollisionEnter", "_Floor"), 1);
  // The two listeners sit on the two sides of one contact, so the list runs floor, ball, floor,
  // ball. Each ball event is compared with the one just before it, which must be the floor's
  // report of the same moment.
  for (size_t i = 0; i < events.size(); ++i) {
    const Event2D& b = events[i];
    if (b.receiver != "Ball") continue;
    SCOPED_TRACE(b.kind + " " + std::to_string(i));
    // Side A's receivers hear a report before side B's; the ball was made last.
    ASSERT_GT(i, 0u);
    const Event2D& f = events[i - 1];
    EXPECT_EQ(f.receiver, "_Floor");
    EXPECT_EQ(f.kind, b.kind);
    EXPECT_EQ(std::vector<std::string>({b.other, b.self, b.body, b.selfBody}),
              std::vector<std::string>({"_Floor", "Ball", "", "Ball"}));
    // The floor has no Rigidbody2D, so its body name is empty: selfBody in its own events and body
    // in the ball's.
    EXPECT_EQ(std::vector<std::string>({f.other, f.self, f.body, f.selfBody}),
              std::vector<std::string>({"Ball", "_Floor", "Ball", ""}));
    EXPECT_NEAR(b.normal.y, 1, 1e-3f);
    EXPECT_NEAR(f.normal.y, -1, 1e-3f);
    EXPECT_GT(b.relativeVelocity.x, 0.5f) << "the ball rolls on";
    EXPECT_NEAR(f.relativeVelocity.x, -b.relativeVelocity.x, 1e-5f);
    EXPECT_NEAR(f.relativeVelocity.y, -b.relativeVelocity.y, 1e-5f);
  }
}

// Contacts nobody listens to are not kept, but a listener that comes later hears the
// touch begin at its next step, whether it sits on the collider's own object or only on
// the object holding the body.
TEST_F(Physics2DTest, AListenerAddedWhileTouchingHearsTheContactBegin) {
  for (bool onBodyObject : {false, true}) {
    SCOPED_TRACE(onBodyObject ? "on the body's object" : "on the collider's object");
    GameObject* floor = StaticBox("_Floor", {0, -0.5f}, {20, 1});
    GameObject* dino = GameObject::Create("Player");
    dino->transform()->SetPosition({0, 1, 0});
    dino->AddComponent<Rigidbody2D>();
    GameObject* foot = GameObject::Create("_foot", dino->transform());
    // The foot's centre is at 1 - 0.75 = 0.25, equal to its radius, so it touches the floor's top
    // from the start and the body stays at y 1.
    foot->transform()->SetLocalPosition({0, -0.75f, 0});
    foot->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    Steps(30);
    ASSERT_NEAR(dino->transform()->position().y, 1, 0.02f) << "resting on the floor";
    (onBodyObject ? dino : foot)->AddComponent<Log2D>(&events);
    Steps(3);
    const std::string who = onBodyObject ? "Player" : "_foot";
    EXPECT_EQ(Count("CollisionEnter", who), 1);
    EXPECT_GE(Count("CollisionStay", who), 1);
    engine::Destroy(dino);
    engine::Destroy(floor);
    Steps(1);
    // The list is shared by both rounds. It is emptied after the step, so that anything logged
    // while the objects were going is dropped too.
    events.clear();
  }
}

// Removes the other object at once, while the collision is still being reported, and marks its own
// for destruction. Both balls of a pair carry it, so the second one's callback may find the first
// already on its way out.
class DestroyOn2D : public Behaviour {
 public:
  void OnCollisionEnter2D(const Collision2D& c) override {
    if (c.gameObject) gameObject()->engine().DestroyImmediate(c.gameObject.get());
    engine::Destroy(gameObject());
  }
};

TEST_F(Physics2DTest, DestroyingInsideA2DCallbackIsSafe) {
  // Ref handles are kept instead of plain pointers, because the final loop asks about objects that
  // no longer exist; a handle to a destroyed object tests false.
  std::vector<Ref<GameObject>> all;
  for (int i = 0; i < 5; ++i) {
    GameObject* a = Ball("A", {static_cast<float>(i) * 2, 0}, 0.4f);
    // Each upper ball falls 0.7 m before it touches the one below, well within 60 steps. Pairs
    // stand 2 m apart with radii of 0.4, so they do not meet their neighbours.
    GameObject* b = Ball("B", {static_cast<float>(i) * 2, 1.5f}, 0.4f);
    a->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    a->AddComponent<DestroyOn2D>();
    b->AddComponent<DestroyOn2D>();
    all.emplace_back(a);
    all.emplace_back(b);
  }
  Steps(60);
  for (auto& r : all) EXPECT_FALSE(r);
}

TEST_F(Physics2DTest, ImpulsesTorqueAndFrozenRotation) {
  GameObject* box = GameObject::Create("Box");
  box->AddComponent<BoxCollider2D>()->SetSize({2, 1});
  auto* rb = box->AddComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  rb->SetMass(4);
  rb->SetAngularDrag(0);
  rb->AddForce({8, 0}, ForceMode2D::Impulse);
  // An impulse changes the velocity right away, without a step: 8 / 4 = 2.
  EXPECT_NEAR(rb->velocity().x, 2, 1e-5f);
  const float inertia = 4 * (2 * 2 + 1 * 1) / 12.0f;  // a solid rectangle about its centre
  EXPECT_NEAR(rb->inertia(), inertia, 1e-4f);
  rb->AddTorque(3, ForceMode2D::Impulse);
  // The inertia is 4 * 5 / 12, about 1.667, so the torque impulse gives 1.8 rad/s. The body
  // reports degrees, hence about 103 a second, and about 20.6 degrees after 0.2 s with no angular
  // drag.
  EXPECT_NEAR(rb->angularVelocity(), 3 / inertia * Mathf::Rad2Deg, 1e-3f);
  Steps(10);
  EXPECT_NEAR(box->transform()->position().x, 2 * 0.2f, 1e-4f);
  EXPECT_NEAR(rb->rotation(), 3 / inertia * Mathf::Rad2Deg * 0.2f, 1e-2f);
  EXPECT_NEAR(box->transform()->eulerAngles().z, rb->rotation(), 1e-2f) << "the Transform turns about z";

  rb->SetConstraints(RigidbodyConstraints2D::FreezeRotation | RigidbodyConstraints2D::FreezePositionY);
  float angle = rb->rotation();
  // Pushed upwards 1 m to the right of its centre, a free box would both rise and turn. Position y
  // and rotation are frozen, so neither may change, though the box is still free along x.
  rb->AddForceAtPosition({0, 10}, rb->position() + Vector2{1, 0}, ForceMode2D::Impulse);
  Steps(10);
  EXPECT_FLOAT_EQ(rb->rotation(), angle);
  EXPECT_NEAR(box->transform()->position().y, 0, 1e-5f);
}

TEST_F(Physics2DTest, TapQueriesFindTheColliderUnderThePoint) {
  const int rocks = 10;
  GameObject* dino = Ball("Player", {0, 0}, 0.5f);
  dino->SetTag("Player");
  dino->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  GameObject* rock = StaticBox("Rock", {3, 0}, {1, 1});
  rock->SetLayer(rocks);
  GameObject* bubble = GameObject::Create("Bubble");
  bubble->transform()->SetPosition({-3, 0, 0});
  auto* bc = bubble->AddComponent<CircleCollider2D>();
  bc->SetIsTrigger(true);
  Steps(1);
  struct Case {
    Vector2 point;
    int mask;
    const char* expected;
  };
  const Case cases[] = {
      {{0.2f, 0.3f}, Physics2D::DefaultRaycastLayers, "Player"},
      {{3.4f, -0.4f}, Physics2D::DefaultRaycastLayers, "Rock"},
      {{3.4f, -0.4f}, 1 << 0, nullptr},
      {{3.4f, -0.4f}, 1 << rocks, "Rock"},
      {{-3, 0.1f}, Physics2D::DefaultRaycastLayers, "Bubble"},
      {{1.5f, 0}, Physics2D::AllLayers, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(Vector3(c.point)));
    Collider2D* hit = Physics2D::OverlapPoint(c.point, c.mask);
    // A ray without direction serves as a test of the point itself, so it must agree with
    // OverlapPoint in each case and report distance 0.
    RaycastHit2D ray = Physics2D::Raycast(c.point, Vector2::zero(), Mathf::Infinity, c.mask);
    if (!c.expected) {
      EXPECT_EQ(hit, nullptr);
      EXPECT_FALSE(ray);
      continue;
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), c.expected);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray.collider->name(), c.expected);
    EXPECT_EQ(ray.distance, 0);
  }
  RaycastHit2D ray = Physics2D::Raycast({-10, 0}, {1, 0});
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray.collider->name(), "Bubble");
  EXPECT_NEAR(ray.point.x, -3.5f, 1e-3f);
  EXPECT_NEAR(ray.normal.x, -1, 1e-4f);
  // This stays off for the rest of the test, so the bubble is passed over from here on. The same
  // ray now reaches the player first, and RaycastAll returns two hits, nearest first.
  Physics2D::SetQueriesHitTriggers(false);
  ray = Physics2D::Raycast({-10, 0}, {1, 0});
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray.collider->name(), "Player");
  EXPECT_EQ(ray.rigidbody.get(), dino->GetComponent<Rigidbody2D>());
  auto all = Physics2D::RaycastAll({-10, 0}, {1, 0}, 20);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].collider->name(), "Rock");
  // The circle spans x 0.6 to 2.6. The player ends at 0.5 and the rock begins at 2.5, so it can
  // touch only the rock.
  EXPECT_EQ(Physics2D::OverlapCircle({1.6f, 0}, 1.0f)->name(), "Rock");
  EXPECT_FALSE(Physics2D::Linecast({1, 2}, {1, -2}));
}

TEST_F(Physics2DTest, ConcavePolygonIsSolidOnlyInsideItsOutline) {
  GameObject* go = GameObject::Create("L");
  go->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
  Steps(1);
  EXPECT_TRUE(Physics2D::OverlapPoint({2.5f, 0.5f}));
  EXPECT_TRUE(Physics2D::OverlapPoint({0.5f, 2.5f}));
  EXPECT_FALSE(Physics2D::OverlapPoint({2, 2})) << "the notch of the L";
  GameObject* bad = GameObject::Create("Flat");
  // These three points lie on one line and enclose no area, so they are rejected with a log
  // message although there are three of them.
  bad->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 0}, {2, 0}});
  Steps(1);
  EXPECT_TRUE(engine->log().Contains("needs three points"));
}

TEST_F(Physics2DTest, ChildColliderBelongsToTheBodyAboveAndScalesWithIt) {
  GameObject* dino = GameObject::Create("Player");
  dino->transform()->SetLocalScale({2, 2, 1});
  auto* rb = dino->AddComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  GameObject* head = GameObject::Create("_head", dino->transform());
  head->transform()->SetLocalPosition({1, 0, 0});
  head->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
  Steps(1);
  EXPECT_EQ(head->GetComponent<CircleCollider2D>()->attachedRigidbody(), rb);
  // The parent's scale of 2 acts on both the offset and the radius: the head's centre is at x 2
  // and its radius is 0.5, so it ends at 2.5, between the two points tested.
  EXPECT_TRUE(Physics2D::OverlapPoint({2.4f, 0}));
  EXPECT_FALSE(Physics2D::OverlapPoint({2.6f, 0}));
  rb->SetVelocity({0, 1});
  Steps(50);
  Collider2D* hit = Physics2D::OverlapPoint({2, 1});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name(), "_head");
  EXPECT_NEAR(dino->transform()->position().y, 1, 1e-3f);
}

TEST_F(Physics2DTest, KinematicMovePositionPushesDynamicBodies) {
  GameObject* paddle = GameObject::Create("Paddle");
  paddle->AddComponent<BoxCollider2D>()->SetSize({1, 1});
  auto* kin = paddle->AddComponent<Rigidbody2D>();
  kin->SetBodyType(RigidbodyType2D::Kinematic);
  GameObject* ball = Ball("Ball", {1.5f, 0});
  ball->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Steps(1);
  for (int i = 1; i <= 25; ++i) {
    // The paddle advances 0.1 m a step and has a gap of 0.75 m to close, so it meets the ball in
    // the eighth step. It ends with its front face at x 3.
    kin->MovePosition({0.1f * static_cast<float>(i), 0});
    Steps(1);
  }
  EXPECT_NEAR(paddle->transform()->position().x, 2.5f, 1e-3f);
  EXPECT_NEAR(kin->velocity().x, 0, 1e-5f) << "a move lasts one step";
  EXPECT_GT(ball->transform()->position().x, 2.9f);
}

// The saved dinosaur: on landing its circle becomes a trigger, so it sinks through the
// floor; the collision ends and a trigger contact begins.
class TurnTriggerOnLanding : public Behaviour {
 public:
  // The collider changes kind while its own landing is being reported, so the engine has to end
  // the running collision before it starts the trigger contact.
  void OnCollisionEnter2D(const Collision2D&) override { GetComponent<CircleCollider2D>()->SetIsTrigger(true); }
};

TEST_F(Physics2DTest, TurningIntoATriggerWhileTouchingEndsTheCollisionAndStartsATrigger) {
  StaticBox("_Floor", {0, -0.5f}, {20, 1});
  GameObject* dino = Ball("Bubble", {0, 1});
  dino->AddComponent<TurnTriggerOnLanding>();
  dino->AddComponent<Log2D>(&events);
  Steps(100);
  EXPECT_EQ(Count("CollisionEnter", "Bubble"), 1);
  EXPECT_EQ(Count("CollisionExit", "Bubble"), 1);
  EXPECT_EQ(Count("TriggerEnter", "Bubble"), 1);
  EXPECT_EQ(Count("TriggerExit", "Bubble"), 1);
  std::vector<std::string> order;
  // Stay events are left out because their number depends on how many steps each contact lasts;
  // what matters is the order of beginnings and ends.
  for (auto& e : events)
    if (e.kind != "CollisionStay" && e.kind != "TriggerStay") order.push_back(e.kind);
  EXPECT_EQ(order, (std::vector<std::string>{"CollisionEnter", "CollisionExit", "TriggerEnter", "TriggerExit"}));
  EXPECT_LT(dino->transform()->position().y, -2);
}

}  // namespace
}  // namespace physics2dtest
