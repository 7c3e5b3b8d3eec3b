// Collision and trigger callbacks: who receives them, how often, what they name, and
// that destroying things from inside a callback is safe.
#include "PhysicsFixture.h"

namespace physicstest {
namespace {

// The steps come out in the order they were logged, which lets the tests check that they follow
// one another without a gap.
std::vector<int> StepsOf(const std::vector<ContactEvent>& log, const std::string& kind, const std::string& receiver) {
  std::vector<int> out;
  for (auto& e : log)
    if (e.kind == kind && e.receiver == receiver) out.push_back(e.step);
  return out;
}

// A ball flies through a trigger box: enter and exit once each on both sides, and a
// stay in every step in between.
TEST_F(PhysicsTest, TriggerEnterAndExitFireOnceEachAndStayEveryStepBetween) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, false);
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject* ball = Sphere("Ball", {-4, 0, 0}, 0.25f, true);
  auto* rb = ball->GetComponent<Rigidbody>();
  // Without gravity the ball keeps to a straight line at 5 m/s, which makes the overlap time easy
  // to work out.
  rb->SetUseGravity(false);
  rb->SetVelocity({5, 0, 0});
  LogOn(zone);
  LogOn(ball);
  // 100 steps of 0.02 s carry the ball 10 m, from x = -4 to 6, well past the point near 1.25 where
  // it leaves the zone.
  Steps(100);
  for (const char* who : {"Zone", "Ball"}) {
    SCOPED_TRACE(who);
    auto enter = StepsOf(events, "TriggerEnter", who);
    auto exit = StepsOf(events, "TriggerExit", who);
    auto stay = StepsOf(events, "TriggerStay", who);
    ASSERT_EQ(enter.size(), 1u);
    ASSERT_EQ(exit.size(), 1u);
    ASSERT_FALSE(stay.empty());
    // Overlap lasts (2 + 0.5) m at 5 m/s: about 25 steps.
    EXPECT_NEAR(static_cast<float>(exit[0] - enter[0]), 25, 2);
    // The first stay comes one step after the enter and each later one a step after that. With the
    // check on the last stay, this rules out gaps, doubles and a stay in the same step as the
    // enter or exit.
    for (size_t i = 0; i < stay.size(); ++i) EXPECT_EQ(stay[i], enter[0] + 1 + static_cast<int>(i));
    EXPECT_EQ(stay.back(), exit[0] - 1);
  }
  EXPECT_EQ(Count("CollisionEnter", "Ball"), 0) << "a trigger pushes nothing and reports no collision";
  EXPECT_NEAR(rb->velocity().x, 5, 1e-4f);
  for (auto& e : events) {
    if (e.receiver == "Zone") {
      EXPECT_EQ(e.other, "Ball");
    }
  }
}

// The creature's parts sit on bone objects under its root, which holds the body. A hit
// with the wall names the part ("jaw0") and the root that owns the body, and the
// root's own behaviours hear about it too.
TEST_F(PhysicsTest, BodyWithChildCollidersReportsTheChildPartInContacts) {
  GameObject* wall = Box("Wall", {3, 0, 0}, {1, 4, 4}, false);
  GameObject* root = GameObject::Create("Anky");
  // The root has the body but no collider of its own; its shapes all come from the children below
  // the spine.
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  GameObject* spine = GameObject::Create("spine", root->transform());
  GameObject* body = Box("body", {0, 0, 0}, {1, 1, 1}, false, spine->transform());
  // The jaw's front is at x = 1.3 and the wall's face at 2.5, so at 3 m/s the 1.2 m gap closes in
  // about 20 steps. The body box ends at 0.5 and stays behind it.
  GameObject* jaw = Sphere("jaw0", {1.0f, 0, 0}, 0.3f, false, spine->transform());
  (void)body;
  LogOn(wall);
  LogOn(root);
  Steps(1);
  rb->SetVelocity({3, 0, 0});
  Steps(60);
  ASSERT_GE(Count("CollisionEnter", "Wall"), 1);
  // The earliest enter is the one to examine, as later ones could come from another part.
  const ContactEvent* first = nullptr;
  for (auto& e : events)
    if (e.kind == "CollisionEnter" && e.receiver == "Wall") {
      first = &e;
      break;
    }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->other, "jaw0") << "the jaw reaches the wall first";
  EXPECT_EQ(first->otherBody, "Anky");
  EXPECT_GT(first->contacts, 0);
  EXPECT_GT(first->normal.x, 0.9f) << "the wall's normal points back at the wall, away from the jaw";
  // The loop checks nothing if the root got no event, so the flag makes sure that at least one
  // arrived.
  bool rootHeard = false;
  for (auto& e : events)
    if (e.kind == "CollisionEnter" && e.receiver == "Anky") {
      rootHeard = true;
      EXPECT_EQ(e.other, "Wall");
      EXPECT_EQ(e.thisPart, "jaw0");
      EXPECT_LT(e.normal.x, -0.9f);
    }
  EXPECT_TRUE(rootHeard);
  EXPECT_GT(Count("CollisionStay", "Wall"), 0);
  // A solid jaw stops with its centre near 2.2, the face less its radius. Passing through at 3 m/s
  // for 60 steps would bring it to about 4.6.
  EXPECT_LT(jaw->transform()->position().x, 2.5f + 0.05f) << "the jaw is solid";
}

TEST_F(PhysicsTest, CollisionStayEveryStepWhileRestingAndExitWhenLifted) {
  Floor();
  // The crate's bottom is level with the floor's top at the start, so contact begins at once.
  GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
  LogOn(crate);
  Steps(30);
  EXPECT_EQ(Count("CollisionEnter", "Crate"), 1);
  int stays = Count("CollisionStay", "Crate");
  // One of the 30 steps goes to the enter, so nearly all the others must report a stay.
  EXPECT_GE(stays, 25);
  crate->GetComponent<Rigidbody>()->SetVelocity({0, 5, 0});
  // Ten steps are 0.2 s, too short for a crate thrown up at 5 m/s to fall back under ordinary
  // gravity, so no second enter is due.
  Steps(10);
  EXPECT_EQ(Count("CollisionExit", "Crate"), 1);
  EXPECT_EQ(Count("CollisionEnter", "Crate"), 1);
}

// One contact as its two sides hear it: each from its own side, so the normal, the
// impulse and the relative velocity turn round between them, step by step.
TEST_F(PhysicsTest, TheTwoSidesOfAContactSeeItTurnedRound) {
  GameObject* floor = Floor();
  // The crate starts 0.1 m above the floor and moves sideways, so the landing gives a push upward
  // together with a sliding velocity.
  GameObject* crate = Box("Crate", {0, 0.6f, 0}, {1, 1, 1}, true);
  crate->GetComponent<Rigidbody>()->SetVelocity({4, 0, 0});
  LogOn(crate);
  LogOn(floor);
  Steps(10);
  int pushed = 0;
  for (const ContactEvent& c : events) {
    if (c.receiver != "Crate") continue;
    SCOPED_TRACE(c.kind + " at step " + std::to_string(c.step));
    // The partner report is found by kind and step, because the order in which the two sides are
    // called is not part of the check.
    auto f = std::find_if(events.begin(), events.end(),
                          [&](const ContactEvent& e) { return e.receiver == "Floor" && e.kind == c.kind && e.step == c.step; });
    // This has to stop the test, since the lines after it read through the iterator.
    ASSERT_NE(f, events.end()) << "the floor hears the same report in the same step";
    EXPECT_EQ(c.other, "Floor");
    EXPECT_EQ(f->other, "Crate");
    EXPECT_EQ(f->otherBody, "Crate");
    EXPECT_GT(c.normal.y, 0.9f);
    EXPECT_LT(f->normal.y, -0.9f);
    EXPECT_GE(c.impulse.y, 0) << "the floor pushes the crate up";
    EXPECT_TRUE(Near(f->impulse, -c.impulse, 1e-5f));
    EXPECT_GT(c.relativeVelocity.x, 1) << "the crate slides along";
    EXPECT_TRUE(Near(f->relativeVelocity, -c.relativeVelocity, 1e-5f));
    // A report may carry no impulse and still pass the checks above, so those with a real push are
    // counted and at least one is required below.
    pushed += c.impulse.y > 0;
  }
  EXPECT_EQ(Count("CollisionEnter", "Crate"), 1);
  EXPECT_GT(pushed, 0);
}

// On a collision both objects go, the other one at once or deferred as the flag says, and this one
// deferred. On a trigger just the visitor goes, so one zone can take several.
class DestroyOnContact : public Behaviour {
 public:
  explicit DestroyOnContact(bool immediate) : immediate_(immediate) {}
  void OnCollisionEnter(const Collision& c) override {
    ++calls;
    // Both crates carry this behaviour, so the other may already have been destroyed by its own
    // callback; the reference is then null.
    GameObject* other = c.gameObject.get();
    // Touching the floor ends nothing, so the lower crate lives on until the upper one lands on
    // it.
    if (!other || other->name() == "Floor") return;
    if (immediate_)
      gameObject()->engine().DestroyImmediate(other);
    else
      engine::Destroy(other);
    // Even in immediate mode the object that owns the running callback is destroyed through the
    // deferred call.
    engine::Destroy(gameObject());
  }
  void OnTriggerEnter(Collider* other) override {
    ++calls;
    if (immediate_)
      gameObject()->engine().DestroyImmediate(other->gameObject());
    else
      engine::Destroy(other->gameObject());
  }
  int calls = 0;

 private:
  bool immediate_;
};

TEST_F(PhysicsTest, DestroyingObjectsInsideCallbacksIsSafe) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
    Floor();
    // These references turn false once their object is destroyed, so they can be tested after the
    // objects are gone.
    std::vector<Ref<GameObject>> crates;
    for (int i = 0; i < 6; ++i) {
      GameObject* a = Box("A", {static_cast<float>(i) * 3, 0.5f, 0}, {1, 1, 1}, true);
      // Each upper crate starts 0.1 m above the lower one and drops onto it. Pairs stand 3 m apart
      // and are 1 m wide, so they do not touch their neighbours.
      GameObject* b = Box("B", {static_cast<float>(i) * 3, 1.6f, 0}, {1, 1, 1}, true);
      a->AddComponent<DestroyOnContact>(immediate);
      b->AddComponent<DestroyOnContact>(immediate);
      crates.emplace_back(a);
      crates.emplace_back(b);
    }
    GameObject* zone = Box("Zone", {50, 0, 0}, {2, 2, 2}, false);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    zone->AddComponent<DestroyOnContact>(immediate);
    // All three visitors start inside the zone and float, so several trigger calls, each
    // destroying its visitor, can come from the same step.
    for (int i = 0; i < 3; ++i) Sphere("Visitor", {50, 0, 0}, 0.2f, true)->GetComponent<Rigidbody>()->SetUseGravity(false);
    Steps(40);
    for (auto& r : crates) EXPECT_FALSE(r) << "each crate hit something and was destroyed";
    EXPECT_EQ(GameObject::Find("Visitor"), nullptr);
    // Emptying the scene keeps the floor and the zone of the first pass out of the second.
    engine->UnloadSceneObjects();
    engine->Step();
  }
}

TEST_F(PhysicsTest, DisablingAColliderEndsItsContactsWithAnExit) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, false);
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  // The ball starts at the centre of the zone and floats there, so the contact can end only
  // through the collider or the object going away.
  GameObject* ball = Sphere("Ball", {0, 0, 0}, 0.25f, true);
  ball->GetComponent<Rigidbody>()->SetUseGravity(false);
  LogOn(zone);
  Steps(5);
  ASSERT_EQ(Count("TriggerEnter", "Zone"), 1);
  ball->GetComponent<SphereCollider>()->SetEnabled(false);
  Steps(3);
  EXPECT_EQ(Count("TriggerExit", "Zone"), 1);
  int stays = Count("TriggerStay", "Zone");
  // Switching the collider on again inside the zone counts as a new arrival, with a second enter.
  ball->GetComponent<SphereCollider>()->SetEnabled(true);
  Steps(2);
  EXPECT_EQ(Count("TriggerEnter", "Zone"), 2);
  // A destroyed visitor leaves without a report rather than with a dangling one.
  engine::Destroy(ball);
  Steps(3);
  // The count is still 1 from the disabling, so destroying the ball added no exit.
  EXPECT_EQ(Count("TriggerExit", "Zone"), 1);
  // The log writes this name when a callback is handed no collider.
  for (auto& e : events) EXPECT_NE(e.other, "<null>");
  EXPECT_GE(Count("TriggerStay", "Zone"), stays);
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
  const int ghosts = 9;
  engine->SetLayerName(ghosts, "Ghosts");
  Floor();
  GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1}, true);
  crate->SetLayer(ghosts);
  // The pair is set in one order and read back in the other, because the setting holds for both.
  Physics::IgnoreLayerCollision(0, ghosts);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(ghosts, 0));
  LogOn(crate);
  Steps(50);
  // The floor is 1 m thick with its top at 0, so a crate centre below -2 is clear of its
  // underside.
  EXPECT_LT(crate->transform()->position().y, -2) << "fell through the floor";
  EXPECT_EQ(Count("CollisionEnter", "Crate"), 0);
  Physics::IgnoreLayerCollision(0, ghosts, false);
  crate->transform()->SetPosition({0, 2, 0});
  // The crate has gathered speed in its fall, so it is brought to rest before the second drop.
  crate->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
  Steps(60);
  // A 1 m crate rests with its centre half a metre above the floor.
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
  EXPECT_EQ(Count("CollisionEnter", "Crate"), 1);
}

TEST_F(PhysicsTest, DetectCollisionsOffLetsTheBodyPassThrough) {
  Floor();
  GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1}, true);
  crate->GetComponent<Rigidbody>()->SetDetectCollisions(false);
  // One second of falling from height 2 takes the crate below -2 if nothing stops it; resting on
  // the floor would leave it at 0.5.
  Steps(50);
  EXPECT_LT(crate->transform()->position().y, -2);
}

// A foot trigger on a bone of a moving creature meets the static ground: the ground is
// reported to the foot and to the creature's root, and the trigger holds nothing up.
TEST_F(PhysicsTest, TriggerOnAChildOfABodyReportsStaticGroundAndPushesNothing) {
  Floor();
  GameObject* root = GameObject::Create("Raptor");
  root->transform()->SetPosition({0, 3, 0});
  root->AddComponent<Rigidbody>();
  // The builder places children by world position, so the box sits at the root's own height and
  // not 3 m above it.
  Box("body", {0, 3, 0}, {1, 1, 1}, false, root->transform());
  // The foot's lowest point is at 1.7 and the box's at 2.5, so the foot meets the ground first and
  // sinks on until the box lands.
  GameObject* foot = Sphere("foot_L", {0, 2, 0}, 0.3f, false, root->transform());
  foot->GetComponent<SphereCollider>()->SetIsTrigger(true);
  LogOn(foot);
  LogOn(root);
  Steps(100);
  EXPECT_EQ(Count("TriggerEnter", "foot_L"), 1);
  // The one meeting is reported twice, once to the foot and once to the root whose body carries
  // it.
  EXPECT_EQ(Count("TriggerEnter", "Raptor"), 1);
  for (auto& e : events) {
    if (e.kind == "TriggerEnter") {
      EXPECT_EQ(e.other, "Floor");
    }
  }
  EXPECT_EQ(Count("CollisionEnter", "Raptor"), 1) << "the body box lands";
  // With the root at 0.5 the foot's centre is at -0.5, inside the ground, which is possible only
  // if the trigger carries no weight.
  EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.05f) << "the trigger foot sinks into the ground";
}

TEST_F(PhysicsTest, ColliderReparentedUnderABodyJoinsIt) {
  GameObject* cart = Box("Cart", {0, 0, 0}, {1, 1, 1}, true);
  auto* rb = cart->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  // With no body of its own and none above it, the rock starts as a fixed collider.
  GameObject* rock = Sphere("Rock", {2, 0, 0}, 0.5f, false);
  Steps(1);
  EXPECT_EQ(rock->GetComponent<SphereCollider>()->attachedRigidbody(), nullptr);
  // The rock keeps its place at x = 2 when it changes parent, which is why the ray below is cast
  // there.
  rock->transform()->SetParent(cart->transform());
  rb->SetVelocity({0, 0, 1});
  Steps(50);
  EXPECT_EQ(rock->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
  // 50 steps of 0.02 s at 1 m/s are 1 m, and the rock must have moved with the cart.
  EXPECT_NEAR(rock->transform()->position().z, 1, 0.02f);
  RaycastHit hit;
  // The transform alone could follow its parent, so the ray checks that the collision shape has
  // moved to z = 1 as well.
  ASSERT_TRUE(Physics::Raycast({2, 5, 1}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider->name(), "Rock");
  EXPECT_EQ(hit.rigidbody(), rb);
  // Taking the rock out again must also release it from the body.
  rock->transform()->SetParent(nullptr);
  Steps(2);
  EXPECT_EQ(rock->GetComponent<SphereCollider>()->attachedRigidbody(), nullptr);
}

}  // namespace
}  // namespace physicstest
