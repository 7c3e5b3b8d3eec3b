// Rigid body motion: the drag rule, force modes, explosions, freeze constraints,
// sleeping, centre of mass and the Transform kept in sync both ways.
#include "PhysicsFixture.h"

namespace physicstest {
namespace {

// Applies one push in the first fixed step and reads the velocity in the next one,
// which is the velocity right after the physics step that used the push.
class PushOnce : public Behaviour {
 public:
  PushOnce(Vector3 f, ForceMode m) : force(f), mode(m) {}
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    if (!pushed) {
      rb->AddForce(force, mode);
      pushed = true;
    } else if (!measured) {
      // From the third call on neither branch runs, so the reading stays that of the second fixed
      // step however many more steps the test takes. A test should look at measured before it
      // trusts after.
      after = rb->velocity();
      measured = true;
    }
  }
  Vector3 force;
  ForceMode mode;
  bool pushed = false, measured = false;
  Vector3 after;
};

// One step damps both speeds by 1 - drag * dt, so n steps multiply them by that factor to the
// power n. With drag 2 and a 0.02 s step the factor is 0.96, and 25 steps leave about 36% of the
// speed.
TEST_F(PhysicsTest, DragScalesVelocityByOneMinusDragTimesDeltaEveryStep) {
  struct Case {
    float drag;
    float angularDrag;
  };
  const Case cases[] = {{0, 0}, {0.5f, 3}, {2, 0.05f}, {10, 10}, {60, 80}};  // the last: drag·dt > 1
  for (const Case& c : cases) {
    SCOPED_TRACE("drag " + std::to_string(c.drag));
    GameObject* go = Sphere("Ball", {0, 10, 0}, 0.5f, true);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetDrag(c.drag);
    rb->SetAngularDrag(c.angularDrag);
    // The spin limit is lifted far above the 3 rad/s used here, so that angular drag alone can
    // change the spin.
    rb->SetMaxAngularVelocity(1000);
    const Vector3 v0{8, 0, -4}, w0{0, 3, 0};
    rb->SetVelocity(v0);
    rb->SetAngularVelocity(w0);
    Steps(1);
    // Start counting from the first step the body took part in.
    Vector3 x1 = go->transform()->position();
    Vector3 v1 = rb->velocity();
    Vector3 w1 = rb->angularVelocity();
    const int n = 25;
    Steps(n);
    // For drag 60 the plain formula gives 1 - 60 * 0.02 = -0.2, which would turn the body round at
    // every step. The clamp makes the factor 0 instead: the body stops dead in its first step and
    // v1 is already zero.
    const float f = std::max(0.0f, 1 - c.drag * dt());
    const float fa = std::max(0.0f, 1 - c.angularDrag * dt());
    EXPECT_TRUE(Near(rb->velocity(), v1 * std::pow(f, static_cast<float>(n)), 1e-4f));
    EXPECT_TRUE(Near(rb->angularVelocity(), w1 * std::pow(fa, static_cast<float>(n)), 1e-4f));
    EXPECT_TRUE(Near(v1, v0 * f, 1e-4f));
    // Semi-implicit Euler: each step moves by the damped velocity of that step.
    float sum = 0;
    // The sum starts at k = 1 because a step damps the velocity before moving by it: with factor
    // 0.96 the first counted step covers 0.96 * v1 * dt, not v1 * dt. Without drag the sum is 25,
    // which is 0.5 s of travel at v1.
    for (int k = 1; k <= n; ++k) sum += std::pow(f, static_cast<float>(k));
    EXPECT_TRUE(Near(go->transform()->position(), x1 + v1 * (sum * dt()), 1e-3f));
    // The next case puts its ball at the same place, so the old one is destroyed and a step is run
    // before the loop goes on.
    engine::Destroy(go);
    engine->Step();
  }
}

// The 10 along x means something different in each mode. On 2 kg over 0.02 s, Force gives 10 / 2 *
// 0.02 = 0.1 m/s, Acceleration 0.2, Impulse 5 and VelocityChange 10.
TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
  const float mass = 2;
  const Vector3 f{10, 0, 0};
  struct Case {
    ForceMode mode;
    float expectedDv;  // along x
  };
  // Force and Acceleration act for one fixed step, so their expected values hold only while this
  // equals the fixture's step length.
  const float step = 0.02f;
  const Case cases[] = {
      {ForceMode::Force, 10 / mass * step},
      {ForceMode::Acceleration, 10 * step},
      {ForceMode::Impulse, 10 / mass},
      {ForceMode::VelocityChange, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* go = Box("Crate", {0, 5, 0}, {1, 1, 1}, true);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetDrag(0);
    // The mass must not be 1, or Force would give the same result as Acceleration, and Impulse the
    // same as VelocityChange.
    rb->SetMass(mass);
    auto* push = go->AddComponent<PushOnce>(f, c.mode);
    Steps(3);
    // PushOnce needs two fixed steps, one to push and one to read. If it had not reached the
    // second, after would hold no reading and the checks below would mean nothing.
    ASSERT_TRUE(push->measured);
    EXPECT_NEAR(push->after.x, c.expectedDv, 1e-4f);
    EXPECT_NEAR(push->after.y, 0, 1e-6f);
    engine::Destroy(go);
    engine->Step();
  }
}

// The push falls off in a straight line, from the full force at the centre to nothing at the
// radius. A body 2 m away gets 100 * (1 - 2 / 10) = 80, the two at 5 m get 50 each although they
// lie in different directions, and the one at 8 m gets 20.
TEST_F(PhysicsTest, ExplosionPushesAwayFromTheCentreFallingOffWithDistance) {
  const Vector3 centre{0, 0, 0};
  const float radius = 10, force = 100;
  struct Placed {
    Vector3 pos;
    Rigidbody* rb;
  };
  std::vector<Placed> bodies;
  for (Vector3 p : {Vector3{2, 0, 0}, Vector3{0, 0, -5}, Vector3{3, 4, 0}, Vector3{-8, 0, 0}, Vector3{0, 12, 0}}) {
    GameObject* go = Sphere("B", p, 0.25f, true);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    bodies.push_back({p, rb});
  }
  Steps(1);
  // No step runs between the push and the reading below, so the impulse has to show in velocity()
  // at once, and neither drag nor a collision can blur it. The bodies also still stand at the
  // positions from which the distances are worked out.
  for (auto& b : bodies) b.rb->AddExplosionForce(force, centre, radius, 0, ForceMode::Impulse);
  for (auto& b : bodies) {
    SCOPED_TRACE(ToString(b.pos));
    Vector3 v = b.rb->velocity();
    float d = b.pos.magnitude();
    if (d >= radius) {
      EXPECT_EQ(v, Vector3::zero()) << "outside the radius nothing moves";
      continue;
    }
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.9999
    // allows less than one degree of error.
    EXPECT_GT(Vector3::Dot(v.normalized(), b.pos.normalized()), 0.9999f) << "pushed straight away";
    EXPECT_NEAR(v.magnitude(), force * (1 - d / radius) / b.rb->mass(), 1e-3f);
  }
}

// A tall box on the floor, pushed sideways at its top: it tips over unless its
// rotation about x and z is frozen.
TEST_F(PhysicsTest, FrozenRotationXZKeepsAPushedBodyUpright) {
  Floor();
  // Both boxes are 3 m tall with their centres at 1.5, so they start standing on the floor. They
  // are 10 m apart along x and get pushed along z, which keeps them out of each other's way.
  GameObject* freeBox = Box("Free", {-5, 1.5f, 0}, {1, 3, 1}, true);
  GameObject* heldBox = Box("Held", {5, 1.5f, 0}, {1, 3, 1}, true);
  heldBox->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotationX |
                                                     RigidbodyConstraints::FreezeRotationZ);
  Steps(5);
  for (GameObject* go : {freeBox, heldBox}) {
    auto* rb = go->GetComponent<Rigidbody>();
    // The impulse acts 1.5 m above the centre, so besides sliding the box it gives a turning
    // impulse of 1.5 * 30 = 45 about x. That is one of the two axes frozen on Held, while the
    // torque about y in the next line is not.
    rb->AddForceAtPosition({0, 0, 30}, go->transform()->position() + Vector3{0, 1.5f, 0}, ForceMode::Impulse);
    rb->AddTorque({0, 2, 0}, ForceMode::Impulse);  // turning about y stays allowed
  }
  Steps(120);
  float freeTilt = Vector3::Angle(freeBox->transform()->up(), Vector3::up());
  float heldTilt = Vector3::Angle(heldBox->transform()->up(), Vector3::up());
  EXPECT_GT(freeTilt, 30) << "the unconstrained box must fall over, or the test shows nothing";
  EXPECT_LT(heldTilt, 0.5f);
  EXPECT_GT(heldBox->transform()->position().z, 5 + 1) << "it still slides";
  EXPECT_GT(std::fabs(heldBox->transform()->eulerAngles().y), 1) << "and turns about y";
}

TEST_F(PhysicsTest, FreezeAllPinsTheBodyAgainstGravityForcesAndHits) {
  GameObject* pinned = Box("Pinned", {0, 3, 0}, {1, 1, 1}, true);
  auto* rb = pinned->GetComponent<Rigidbody>();
  rb->SetConstraints(RigidbodyConstraints::FreezeAll);
  GameObject* bullet = Sphere("Bullet", {-4, 3, 0}, 0.3f, true);
  bullet->GetComponent<Rigidbody>()->SetUseGravity(false);
  bullet->GetComponent<Rigidbody>()->SetVelocity({20, 0, 0});
  // The pose to compare with is taken after this first step, so the checks measure drift from
  // there on. The bullet covers 0.4 m a step and has 3.2 m to go before it touches the box, so it
  // is still on its way.
  Steps(1);
  const Vector3 p0 = pinned->transform()->position();
  const Quaternion q0 = pinned->transform()->rotation();
  rb->AddForce({0, 500, 300});
  rb->AddTorque({40, 40, 40}, ForceMode::Impulse);
  Steps(60);
  EXPECT_TRUE(Near(pinned->transform()->position(), p0, 1e-4f));
  EXPECT_LT(Quaternion::Angle(pinned->transform()->rotation(), q0), 0.01f);
  EXPECT_LT(bullet->transform()->position().x, 0) << "the bullet bounced off the pinned box";
}

TEST_F(PhysicsTest, SleepingBodyStaysUntilWokenOrPushed) {
  GameObject* go = Box("Crate", {0, 5, 0}, {1, 1, 1}, true);
  auto* rb = go->GetComponent<Rigidbody>();
  Steps(1);
  // The crate is put to sleep in mid-air with gravity on. Were it still simulated it would fall
  // about 0.8 m in the next 20 steps, so an unchanged height shows that sleep really takes it out
  // of the motion.
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  float y = go->transform()->position().y;
  Steps(20);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_FLOAT_EQ(go->transform()->position().y, y);
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
  Steps(20);
  EXPECT_LT(go->transform()->position().y, y - 0.5f);
}

TEST_F(PhysicsTest, BodyAtRestOnTheFloorFallsAsleep) {
  Floor();
  GameObject* go = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
  // This is 4 s of simulated time. The crate starts with its underside on the floor, so it has no
  // fall to recover from before it can settle.
  Steps(200);
  EXPECT_TRUE(go->GetComponent<Rigidbody>()->IsSleeping());
  EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, CentreOfMassFollowsTheCollidersUnlessSet) {
  GameObject* go = GameObject::Create("Dino");
  go->transform()->SetPosition({1, 2, 3});
  auto* cap = go->AddComponent<CapsuleCollider>();
  cap->SetCenter({0, 1, 0});
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  EXPECT_TRUE(Near(rb->centerOfMass(), {0, 1, 0}, 1e-5f));
  // The centre is given in the body's own space: (0, 1, 0) on an object at (1, 2, 3) lies at (1,
  // 3, 3) in the world.
  EXPECT_TRUE(Near(rb->worldCenterOfMass(), {1, 3, 3}, 1e-5f));
  rb->SetCenterOfMass({0, 0.25f, 0});
  EXPECT_TRUE(Near(rb->centerOfMass(), {0, 0.25f, 0}, 1e-5f));
  // Spinning about the centre of mass leaves that point where it is.
  rb->SetAngularVelocity({0, 0, 2});
  // Ten steps at 2 rad/s turn the body by about 0.4 rad. The object's origin swings round the
  // centre of mass meanwhile, so the Transform's position has to move for the point (0, 0.25, 0)
  // to stay put.
  Steps(10);
  EXPECT_TRUE(Near(rb->worldCenterOfMass(), {1, 2.25f, 3}, 1e-4f));
  EXPECT_TRUE(Near(go->transform()->TransformPoint({0, 0.25f, 0}), {1, 2.25f, 3}, 1e-4f));
  rb->ResetCenterOfMass();
  EXPECT_TRUE(Near(rb->centerOfMass(), {0, 1, 0}, 1e-5f));
}

TEST_F(PhysicsTest, TransformAndBodyStayInSyncBothWays) {
  GameObject* go = Sphere("Ball", {0, 10, 0}, 0.5f, true);
  auto* rb = go->GetComponent<Rigidbody>();
  Steps(10);
  EXPECT_LT(go->transform()->position().y, 10) << "the step writes the body's pose";
  Vector3 v = rb->velocity();
  go->transform()->SetPosition({5, 20, 5});  // game code teleports it
  Steps(1);
  EXPECT_NEAR(go->transform()->position().x, 5, 1e-5f);
  // Gravity is added to the velocity before the move, so one step after the teleport the ball is
  // slightly below 20. With v.y at -1.96 it falls (1.96 + 0.196) * 0.02, about 0.043 m.
  EXPECT_NEAR(go->transform()->position().y, 20 + (v.y - 9.81f * dt()) * dt(), 1e-3f) << "velocity is kept";
  EXPECT_TRUE(Near(rb->position(), go->transform()->position(), 1e-5f));
}

TEST_F(PhysicsTest, GravityAndUseGravityDecideTheFall) {
  Physics::SetGravity({0, -20, 0});
  GameObject* falls = Sphere("Falls", {0, 100, 0}, 0.5f, true);
  GameObject* floats = Sphere("Floats", {5, 100, 0}, 0.5f, true);
  floats->GetComponent<Rigidbody>()->SetUseGravity(false);
  Steps(1);
  // The speed is compared with the one after the first step, so whatever happens in that step does
  // not count. Ten more steps at -20 add 20 * 10 * 0.02 = 4 m/s downwards.
  Vector3 v1 = falls->GetComponent<Rigidbody>()->velocity();
  Steps(10);
  EXPECT_NEAR(falls->GetComponent<Rigidbody>()->velocity().y - v1.y, -20 * 10 * dt(), 1e-3f);
  EXPECT_FLOAT_EQ(floats->transform()->position().y, 100);
}

TEST_F(PhysicsTest, KinematicMovePositionCarriesTheBodyAndPushesOthers) {
  GameObject* pusher = Box("Pusher", {0, 0.5f, 0}, {1, 1, 1}, true);
  auto* kin = pusher->GetComponent<Rigidbody>();
  kin->SetIsKinematic(true);
  GameObject* crate = Box("Crate", {1.6f, 0.5f, 0}, {1, 1, 1}, true);
  crate->GetComponent<Rigidbody>()->SetUseGravity(false);
  Steps(1);
  for (int i = 1; i <= 30; ++i) {
    // The target moves on 0.05 m a step, so the 0.6 m gap between the boxes closes after 12 steps.
    // At the end the pusher's front face is at x 2, which leaves the crate's centre no place below
    // 2.5.
    kin->MovePosition({0.05f * static_cast<float>(i), 0.5f, 0});
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 1.5f, 1e-4f);
  EXPECT_GT(crate->transform()->position().x, 2.5f) << "pushed ahead of the pusher";
  EXPECT_FALSE(kin->IsSleeping());
}

// Two boxes created overlapping by half a metre: with a limit of 1 m/s they drift
// apart gently; without one they fly apart.
TEST_F(PhysicsTest, MaxDepenetrationVelocityLimitsHowFastOverlapsPushApart) {
  auto separationSpeed = [&](float limit) {
    GameObject* a = Box("A", {0, 0, 0}, {1, 1, 1}, true);
    GameObject* b = Box("B", {0.5f, 0, 0}, {1, 1, 1}, true);
    float top = 0;
    for (GameObject* go : {a, b}) {
      auto* rb = go->GetComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetMaxDepenetrationVelocity(limit);
    }
    for (int i = 0; i < 10; ++i) {
      float x = b->transform()->position().x;
      Steps(1);
      // Speed is taken from how far the Transform really moved, and the highest step counts rather
      // than the average, so a single fast step is enough to break the limit. At 1 m/s a box may
      // move 0.02 m in a step.
      top = std::max(top, std::fabs(b->transform()->position().x - x) / dt());
    }
    // Both boxes go before the lambda returns, because the second call creates its own pair in the
    // same place.
    engine::Destroy(a);
    engine::Destroy(b);
    engine->Step();
    return top;
  };
  EXPECT_LE(separationSpeed(1), 1.0f + 1e-3f);
  EXPECT_GT(separationSpeed(1e10f), 1.5f) << "without the limit the overlap is resolved faster";
}

// The creature code writes its body settings every frame after animation; writing the
// same values again must not keep the body awake.
class WritesSettingsEveryFrame : public Behaviour {
 public:
  void LateUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    rb->SetDetectCollisions(true);
    rb->SetUseGravity(true);
    rb->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  }
};

// From the second LateUpdate on, the three setters are given values the body already has. A setter
// that woke the body each time would keep it from ever falling asleep.
TEST_F(PhysicsTest, RewritingUnchangedSettingsEveryFrameLetsABodySleep) {
  Floor();
  GameObject* go = Box("Creature", {0, 0.5f, 0}, {1, 1, 1}, true);
  go->AddComponent<WritesSettingsEveryFrame>();
  Steps(200);
  EXPECT_TRUE(go->GetComponent<Rigidbody>()->IsSleeping());
}

class SetsMassEveryFrame : public Behaviour {
 public:
  // The fixed update comes before the physics step, so a value put into mass by the test is in
  // force for the very next step.
  void FixedUpdate() override { GetComponent<Rigidbody>()->SetMass(mass); }
  float mass = 1;
};

// The same mass written again every frame leaves a resting body alone: it stays in
// touch with the floor (no exit and new enter) and falls asleep. A new mass takes effect.
TEST_F(PhysicsTest, SettingTheSameMassKeepsContactsAndSleepAndANewOneTakesEffect) {
  Floor();
  GameObject* go = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
  auto* rb = go->GetComponent<Rigidbody>();
  go->AddComponent<SetsMassEveryFrame>();
  LogOn(go);
  Steps(200);
  EXPECT_EQ(Count("CollisionEnter", "Crate"), 1);
  EXPECT_EQ(Count("CollisionExit", "Crate"), 0);
  EXPECT_TRUE(rb->IsSleeping());

  // The puck floats at y 5 without gravity, clear of the floor and the crate, so friction and
  // contacts cannot change its 3 m/s.
  GameObject* puck = Box("Puck", {0, 5, 0}, {1, 1, 1}, true);
  auto* prb = puck->GetComponent<Rigidbody>();
  prb->SetUseGravity(false);
  prb->SetVelocity({3, 0, 0});
  auto* puckSetter = puck->AddComponent<SetsMassEveryFrame>();
  Steps(5);
  EXPECT_TRUE(Near(prb->velocity(), {3, 0, 0}, 1e-4f)) << "the same mass keeps the velocity";
  puckSetter->mass = 4;
  Steps(1);
  EXPECT_FLOAT_EQ(prb->mass(), 4);
  // An impulse of 10 on 4 kg adds 2.5 m/s and makes 5.5. With the old mass of 1 the puck would
  // reach 13, so the result tells which mass the push used.
  prb->AddForce({10, 0, 0}, ForceMode::Impulse);
  Steps(1);
  EXPECT_TRUE(Near(prb->velocity(), {3 + 10.0f / 4, 0, 0}, 1e-3f)) << "the body pushed has the new mass";
}

TEST_F(PhysicsTest, ContinuousDetectionStopsAFastSmallBodyAtAThinWall) {
  struct Case {
    CollisionDetectionMode mode;
    bool passes;
  };
  // The pellet is at z 3 after one step and z 6 after the next, while the wall fills z 4.95 to
  // 5.05. Discrete detection looks only at those end positions and finds no overlap; Continuous
  // has to catch the wall in between.
  const Case cases[] = {{CollisionDetectionMode::Discrete, true}, {CollisionDetectionMode::Continuous, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* wall = Box("Wall", {0, 0, 5}, {4, 4, 0.1f}, false);
    GameObject* pellet = Sphere("Pellet", {0, 0, 0}, 0.1f, true);
    auto* rb = pellet->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetCollisionDetectionMode(c.mode);
    rb->SetVelocity({0, 0, 150});  // 3 m a step
    Steps(10);
    EXPECT_EQ(pellet->transform()->position().z > 5, c.passes);
    engine::Destroy(wall);
    engine::Destroy(pellet);
    engine->Step();
  }
}

}  // namespace
}  // namespace physicstest
