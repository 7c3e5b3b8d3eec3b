// The controller scheme on a real player dinosaur in the island: the stick's force
// bands, water, sound cues on animation frames, running steps by time, and a dead
// dinosaur taking no orders.
#include <cmath>

#include "IslandFixture.h"
#include "content/walkscene/IslandDinosaur.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

namespace {

using namespace engine;
using islandtest::IslandFixture;

void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

TEST(PlayerController, StickForceBandsAndStops) {
  IslandFixture f;
  auto* c = f.player;
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->IsReady());
  const float speed = c->MoveSpeed;
  const Vector3 fwd = c->transform()->forward();
  auto state = [&] { return c->anm->GetCurrentAnimatorStateInfo(0); };

  // Pushes: backing is proportional, forward comes in two bands split at 0.5.
  struct Push {
    float y, times;
  };
  for (const Push& p : {Push{0.49f, 2}, Push{0.5f, 4}, Push{0.2f, 2}, Push{1, 4}, Push{-1, -0.5f}, Push{-0.4f, -0.2f}}) {
    Input::State().SetAxis("Vertical", p.y);
    c->body->SetVelocity({1, -2, 1});
    c->MoveFixedUpdate(state());
    ExpectNear(c->MoveVec, fwd * (p.times * speed), "stick y " + std::to_string(p.y));
    // A push is a force: the velocity is the physics step's to change.
    ExpectNear(c->body->velocity(), {1, -2, 1}, "velocity under stick y " + std::to_string(p.y));
  }

  // Let go: the dinosaur stops dead horizontally and keeps falling.
  Input::State().SetAxis("Vertical", 0);
  c->body->SetVelocity({3, -2, 4});
  c->MoveFixedUpdate(state());
  ExpectNear(c->body->velocity(), {0, -2, 0}, "stick at rest");
  ExpectNear(c->MoveVec, {0, -2, 0}, "MoveVec at rest");

  // A state in which the stick cannot drive does the same, however hard it is pushed.
  for (const char* blocked : {"Rap|Sleep", "Rap|EatB", "Rap|ToSleep-"}) {
    c->anm->Play(blocked);
    Input::State().SetAxis("Vertical", 1);
    c->body->SetVelocity({3, 1.5f, 4});
    c->MoveFixedUpdate(state());
    ExpectNear(c->body->velocity(), {0, 1.5f, 0}, blocked);
  }
  // ...and a free state drives again.
  c->anm->Play("Rap|Walk");
  c->MoveFixedUpdate(state());
  ExpectNear(c->MoveVec, fwd * (4 * speed), "walking again");

  // A dead dinosaur takes no orders: the body holds still horizontally.
  c->shared->IsDead = true;
  c->body->SetVelocity({3, -1, 4});
  c->MoveFixedUpdate(state());
  ExpectNear(c->body->velocity(), {0, -1, 0}, "dead");
  Input::State().SetAxis("Vertical", 0);
}

TEST(PlayerController, WaterDrainsHealthEachPhysicsStepWhileAlive) {
  IslandFixture f;
  auto* c = f.player;
  ASSERT_NE(c, nullptr);
  ::shared& s = *c->shared;
  struct Case {
    bool inWater, onWater;
    float health, after;  // after ten steps
  };
  // The raptor counts only being under water; floating on it alone is air to it.
  const Case cases[] = {{true, false, 50, 49.9f}, {true, true, 50, 49.9f}, {false, true, 50, 50},
                        {false, false, 50, 50},   {true, false, 0, 0}};
  for (const Case& k : cases) {
    s.Health = k.health;
    for (int i = 0; i < 10; ++i) {
      s.IsActive = true;
      s.IsOnGround = false;
      s.IsInWater = k.inWater;
      s.IsOnWater = k.onWater;
      c->FixedUpdate();
    }
    EXPECT_NEAR(s.Health, k.after, 1e-4f) << "in " << k.inWater << " on " << k.onWater << " health " << k.health;
  }
}

TEST(PlayerController, CuesFireOnTheirFrameOnceAndStepInTheAirUsesTheFrame) {
  IslandFixture f;
  auto* c = f.player;
  ASSERT_NE(c, nullptr);
  ::shared& s = *c->shared;
  AudioSource* body = c->source.at(1).get();
  auto reset = [&] { body->Stop(); };
  s.IsOnGround = true;
  s.IsInWater = s.IsOnWater = false;
  s.lastframe = -1;

  // The animation skips frame 5: a cue asked for on it never plays.
  for (float frame : {4.0f, 6.0f, 7.0f}) {
    s.currframe = frame;
    c->PlaySound("Step", 5);
  }
  EXPECT_FALSE(body->isPlaying());
  EXPECT_EQ(s.lastframe, -1);

  // On its frame it plays once, however often it is asked.
  reset();
  s.currframe = 5;
  c->PlaySound("Step", 5);
  EXPECT_TRUE(body->isPlaying());
  EXPECT_EQ(s.lastframe, 5);
  reset();
  c->PlaySound("Step", 5);
  c->PlaySound("Bite", 5);
  EXPECT_FALSE(body->isPlaying());

  // In the air a step plays nothing but uses up the frame.
  reset();
  s.IsOnGround = false;
  s.currframe = 3;
  c->PlaySound("Step", 3);
  EXPECT_FALSE(body->isPlaying());
  EXPECT_EQ(s.lastframe, 3);

  // A cue the species does not have does nothing and leaves the frame free.
  s.currframe = 8;
  c->PlaySound("Chew", 8);
  EXPECT_EQ(s.lastframe, 3);

  // The fall at the end of a death marks the dinosaur dead.
  s.IsOnGround = true;
  s.currframe = 12;
  EXPECT_FALSE(s.IsDead);
  c->PlaySound("Die", 12);
  EXPECT_TRUE(s.IsDead);
  EXPECT_TRUE(body->isPlaying());
}

TEST(PlayerController, RunningStepsOfTheCrestedOneComeEveryHalfSecond) {
  IslandFixture f("paraMove");
  auto* c = f.player;
  ASSERT_NE(c, nullptr);
  AudioSource* body = c->source.at(1).get();
  body->Stop();
  c->StepTime = 0;
  const float dt = Time::deltaTime();
  ASSERT_GT(dt, 0);
  const int perStep = static_cast<int>(std::ceil(0.5f / dt - 1e-3f));
  for (int i = 1; i < perStep; ++i) c->PlaySoundStep();
  EXPECT_FALSE(body->isPlaying());
  c->PlaySoundStep();
  EXPECT_TRUE(body->isPlaying());
  EXPECT_EQ(c->StepTime, 0);
}

TEST(PlayerController, NoInputReachesTheAnimatorAtZeroHealthWithoutAI) {
  IslandFixture f;
  auto* c = f.player;
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(f.Run("stick 0 1\nkey-down j\nwait 0.5"));
  EXPECT_NE(c->anm->GetInteger("Move"), 0) << "the stick drives a living dinosaur";
  c->shared->AI = false;
  c->shared->Health = 0;
  ASSERT_TRUE(f.Run("wait 0.5"));
  EXPECT_EQ(c->anm->GetInteger("Move"), 0);
  EXPECT_EQ(c->anm->GetInteger("Idle"), -1);
  EXPECT_FALSE(c->anm->GetBool("Attack"));
  f.Run("key-up j\nstick-release");
}

// A computer-driven dinosaur on one of the player's controllers shares the island
// with the player's: pushing the stick moves and turns the player's alone.
TEST(PlayerController, TheStickDrivesOnlyThePlayersDinosaur) {
  IslandFixture f;
  auto* player = f.player;
  ASSERT_NE(player, nullptr);
  Vector3 at = player->transform()->position() + Vector3{6, 0, 6};
  auto* other = walkscene::BuildIslandDinosaur({"rapMove", false, at, 90, 0});
  ASSERT_NE(other, nullptr);
  f.Frames(2);
  ASSERT_TRUE(other->IsReady());
  ASSERT_FALSE(other->shared->IsPlayer);
  auto state = [](island::SpeciesController* c) { return c->anm->GetCurrentAnimatorStateInfo(0); };

  // The forward push: a force on the player's body, none on the other's.
  Input::State().SetAxis("Vertical", 1);
  for (island::SpeciesController* c : {player, other}) {
    c->body->SetVelocity({3, -2, 4});
    c->MoveFixedUpdate(state(c));
  }
  ExpectNear(player->MoveVec, player->transform()->forward() * (4 * player->MoveSpeed), "player pushed");
  ExpectNear(other->body->velocity(), {0, -2, 0}, "the other feels the stick let go");

  // The sideways push is taken by the player's controller (it swings the camera and
  // the heading after it); the other's controller sees the stick let go.
  Input::State().SetAxis("Vertical", 0);
  Input::State().SetAxis("Horizontal", 1);
  f.Frames(1);
  EXPECT_FALSE(player->CanXValue);
  EXPECT_TRUE(other->CanXValue);
  Input::State().SetAxis("Horizontal", 0);
  EXPECT_EQ(f.Errors(), "");
}

}  // namespace

namespace {

// The head's heading relative to the body's, degrees, positive to the right.
float HeadTurn(island::SpeciesController* c) {
  Transform* head = c->Bone("Head");
  Vector3 h = head->forward(), b = c->transform()->forward();
  h.y = b.y = 0;
  return Vector3::SignedAngle(b, h, Vector3::up());
}

TEST(PlayerController, TheHeadTurnsTowardWhatItLooksAt) {
  for (const char* cls : {"rapMove", "ankyMove", "paraMove", "carnMove", "Allosaurus", "pachy2", "MicroraptorMove"}) {
    float turn[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
      IslandFixture f(cls);
      auto* c = f.player;
      ASSERT_NE(c, nullptr) << cls;
      GameObject* target = GameObject::Create("LookTarget");
      Transform* head = c->Bone("Head");
      target->transform()->SetPosition(head->position() + c->transform()->right() * (side ? -8.0f : 8.0f) +
                                       c->transform()->forward() * 3.0f);
      for (int i = 0; i < 150; ++i) {
        c->shared->lookTGT = target;  // held, as a hunt or a meal holds it
        f.eng->Step();
      }
      turn[side] = HeadTurn(c);
    }
    EXPECT_GT(turn[0] - turn[1], 15) << cls << ": right " << turn[0] << ", left " << turn[1];
  }
}

}  // namespace
