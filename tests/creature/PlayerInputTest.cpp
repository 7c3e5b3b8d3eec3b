// The player's stick and buttons on the animator, eating, drinking and sleeping by
// hand, food in reach, and the look-at.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/creature/CreatureFixture.h"

namespace creaturetest {
namespace {

// Checks the path from the player's stick and buttons to the creature. Input goes into the
// engine's input state, Step lets it land, and GetUserInputs then turns it into Move, Idle, Turn,
// behavior and vitals. PlayerFixture::Frame keeps that order, so an input set after it counts from
// the next frame. The look-at tests skip the frame and call TargetLooking directly. The eat and
// drink numbers differ from the idles 1 to 4, so Idle tells which action ran.
constexpr int kEat = 5, kDrink = 6;

struct PlayerFixture {
  CreatureFixture f;
  shared* s;
  explicit PlayerFixture(CreatureSpec spec = {}) {
    // The player flag and the AI switch are forced here, whatever the spec asks for, and must be
    // set before Make builds the creature from it.
    spec.player = true;
    spec.ai = false;
    s = f.Make(spec);
    f.hud->player = s;
    s->ang_t = 1;
    // The camera looks along +z, as the creature does.
    f.camera->transform()->SetRotation(Quaternion::identity());
  }
  void Stick(float x, float y) {
    Input::State().SetAxis("Horizontal", x);
    Input::State().SetAxis("Vertical", y);
  }
  void Button(const char* name, bool down) { Input::State().SetButton(name, down); }
  // One frame: the input lands, then the player's mapping runs as after animation.
  void Frame() {
    f.eng->Step();
    s->GetUserInputs(1, 2, 3, 4, kEat, kDrink, kSleepIdle, 0);
  }
  int Move() const { return s->anm->GetInteger("Move"); }
  int Idle() const { return s->anm->GetInteger("Idle"); }
};

// Both hard-push borders are exclusive: 0.8 forward still gives Move 1 and 0.81 gives 2, while
// sideways the border sits at 0.9.
TEST(PlayerStick, GaitByDirectionAndHowHardItIsPushed) {
  struct Case {
    float x, y;
    int move;
  } cases[] = {
      {0, 0.8f, 1},  {0, 0.81f, 2},  // forward: y beyond 0.8 is hard
      {0.9f, 0, 1},  {0.91f, 0, 2},  // sideways: beyond 0.9
      {0, -0.5f, -10},  // straight behind, gently: turn on the spot
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    PlayerFixture p;
    p.Stick(c.x, c.y);
    p.Frame();
    EXPECT_EQ(p.Move(), c.move) << c.x << " " << c.y;
  }
}

TEST(PlayerStick, SteersTowardTheStickRelativeToTheCamera) {
  PlayerFixture p;
  // The camera turned 90 degrees right: pushing forward means heading right.
  p.f.camera->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  p.Stick(0, 1);
  p.Frame();
  // Delta is the current heading minus the wanted one: 0 - 90 = -90. The goal of 2 is clamped to
  // 1, and at rate 1 Turn gets there in this one frame.
  EXPECT_NEAR(p.s->delta, -90, 1e-3f);
  EXPECT_FLOAT_EQ(p.s->anm->GetFloat("Turn"), 1) << "goal -90 / -45, clamped";
  p.Stick(0, 0);
  p.Frame();
  EXPECT_FLOAT_EQ(p.s->anm->GetFloat("Turn"), 0) << "a centred stick relaxes the turn";
}

// A push back gives Move 1 however hard it is, -0.3 or -0.95, with no turn on the spot. Sideways
// gives -10 for right and 10 for left.
TEST(PlayerStick, SideAttackStanceMovesByTheStickAlone) {
  struct Case {
    float x, y;
    int move;
  } cases[] = {{0, -0.3f, 1}, {0, 0.3f, 2}, {0.5f, 0, -10}, {-0.5f, 0, 10}, {0, -0.95f, 1}};
  for (const Case& c : cases) {
    PlayerFixture p;
    p.s->HasSideAttack = true;
    // Preset to 0.4 so that both steering and relaxing back to 0 would show as a change.
    p.s->anm->SetFloat("Turn", 0.4f);
    p.Stick(c.x, c.y);
    p.Frame();
    EXPECT_EQ(p.Move(), c.move) << c.x << " " << c.y;
    EXPECT_FLOAT_EQ(p.s->anm->GetFloat("Turn"), 0.4f) << "the stance does not steer";
  }
}

TEST(PlayerEating, NothingInReachShowsTheDietsMessageEveryFrame) {
  for (const char* diet : {"Carnivorous", "Herbivorous"}) {
    CreatureSpec spec;
    spec.diet = diet;
    PlayerFixture p(spec);
    p.Button("Action2", true);
    // The button is held for four frames and each one adds a message, so nothing limits how often
    // it is sent.
    for (int i = 0; i < 4; ++i) p.Frame();
    ASSERT_EQ(p.f.hud->noFood.size(), 4u);
    EXPECT_EQ(p.f.hud->noFood[0], diet == std::string("Carnivorous") ? "Nothing to eat or drink... \n Kill Dinos to eat"
                                                                     : "Nothing to eat or drink... \n Find Grass to eat");
  }
}

TEST(PlayerEating, GrassUnderfootFeedsAndTheCellBesideDoesNot) {
  // The grass cell covers world x and z from 10 to 11.
  for (float x : {10.5f, 11.5f}) {
    CreatureSpec spec;
    spec.diet = "Herbivorous";
    spec.position = {x, 0, 10.5f};
    PlayerFixture p(spec);
    p.s->Food = 50;
    p.Button("Action2", true);
    p.Frame();
    bool onGrass = x < 11;
    EXPECT_EQ(p.s->Food > 50, onGrass) << x;
    EXPECT_EQ(p.Idle(), onGrass ? kEat : 0) << x;
    EXPECT_EQ(p.s->behavior, onGrass ? "Eat" : "Player");
    EXPECT_EQ(p.f.hud->noFood.empty(), onGrass);
  }
}

TEST(PlayerEating, OnTheWaterSurfaceTheButtonDrinks) {
  CreatureSpec spec;
  spec.diet = "Herbivorous";
  spec.position = {10.5f, 0.5f, 10.5f};  // on the grass, too
  PlayerFixture p(spec);
  // The surface at 1.5 lies above the creature at 0.5. GetGroundAlt works out IsOnWater from it,
  // so the level has to be set first.
  p.s->waterY = 1.5f;
  p.s->GetGroundAlt(true, 0);
  ASSERT_TRUE(p.s->IsOnWater);
  p.s->Water = 50;
  p.s->Food = 50;
  p.Button("Action2", true);
  p.Frame();
  EXPECT_EQ(p.Idle(), kDrink);
  EXPECT_EQ(p.s->behavior, "Drink");
  EXPECT_NEAR(p.s->Water, 50.05f, 1e-4f);
  // Grass is underfoot as well, yet Food stays put: water wins, and one press does not do both.
  EXPECT_FLOAT_EQ(p.s->Food, 50);
}

TEST(PlayerEating, ACarcassNearTheHeadIsFood) {
  PlayerFixture p;
  CreatureSpec prey;
  prey.name = "Prey";
  prey.specie = "Anky";
  prey.diet = "Herbivorous";
  prey.position = {0, 0, 3};
  shared* carcass = p.f.Make(prey);
  p.s->fixedHeadPos = {0, 1, 1};
  EXPECT_FALSE(p.s->FindPlayerFood()) << "a living creature is no food";
  carcass->IsDead = true;
  EXPECT_TRUE(p.s->FindPlayerFood());
  EXPECT_EQ(p.s->objectTGT.get(), carcass->gameObject());
  EXPECT_EQ(p.s->vectorTGT, carcass->body->worldCenterOfMass());
}

TEST(PlayerSleeping, FatigueRisesOnlyWhileTheSleepStatePlays) {
  PlayerFixture p;
  p.s->Fatigue = 50;
  p.Button("Action3", true);
  p.Frame();  // asks for the sleep animation
  EXPECT_EQ(p.Idle(), kSleepIdle);
  EXPECT_FLOAT_EQ(p.s->Fatigue, 50) << "not asleep yet";
  p.Frame();  // the animator is in the sleep state now
  EXPECT_EQ(p.s->behavior, "Sleep");
  EXPECT_NEAR(p.s->Fatigue, 50.05f, 1e-4f);
  // Walking off wakes it; rest stops with the sleep animation.
  p.Button("Action3", false);
  p.Stick(0, 0.5f);
  p.Frame();
  p.Frame();
  EXPECT_EQ(p.s->behavior, "Player");
  // Two frames are needed: the first asks for the walk after the animator has already stepped, the
  // second lets it leave the sleep state. Reading Fatigue earlier could still catch a gain.
  float rested = p.s->Fatigue;
  p.Frame();
  EXPECT_FLOAT_EQ(p.s->Fatigue, rested);
}

TEST(PlayerEating, AContactBehaviourLastsItsBudgetThenThePlayerIsBack) {
  PlayerFixture p;
  p.s->behavior = "Battle";
  // A budget of 3 carries "Battle" through three frames; the fourth finds it spent and hands
  // control back.
  p.s->behaviorCount = 3;
  for (int i = 0; i < 3; ++i) p.Frame();
  EXPECT_EQ(p.s->behavior, "Battle");
  p.Frame();
  EXPECT_EQ(p.s->behavior, "Player");
}

TEST(LookAt, ThePlayerDropsTargetsTwentyAway) {
  struct Case {
    float distance;
    bool kept;
  } cases[] = {{19.9f, true}, {20, false}};
  for (const Case& c : cases) {
    PlayerFixture p;
    CreatureSpec o;
    o.name = "Other";
    o.position = {0, 0, c.distance};
    shared* other = p.f.Make(o);
    p.s->behavior = "Battle";
    p.s->objectTGT = other->gameObject();
    p.s->TargetLooking(0, 0, 0);
    EXPECT_EQ(bool(p.s->lookTGT), c.kept) << c.distance;
    EXPECT_EQ(bool(p.s->objectTGT), c.kept) << c.distance;
  }
}

TEST(LookAt, AimsTheNeckAtTheTargetWithinTheLimits) {
  CreatureFixture f;
  shared* s = f.Make({});
  CreatureSpec o;
  o.name = "Other";
  o.position = {10, 1, 10};  // 45 degrees right, at head height
  shared* other = f.Make(o);
  s->yaw_max = 30;
  s->pitch_max = 10;
  s->fixedHeadPos = {0, 1.5f, 0};
  s->behavior = "Hunt";
  s->objectTGT = other->gameObject();
  s->TargetLooking(0, 0, 0);
  EXPECT_EQ(s->lookTGT.get(), other->gameObject());
  // The yaw grows with the angle and would be full at 150 degrees: 45 / 150 of the limit 30 is 9.
  EXPECT_NEAR(s->spineX_T, 30 * 45.0f / 150, 1e-3f);
  // Without a target the neck glances around within half the yaw limit.
  s->behavior = "ToPath";
  s->loop = 0;
  float arrived = s->spineX_T;
  // Passing the goal itself as the current angle tells the call that the neck has arrived, which
  // is when it picks a new glance.
  s->TargetLooking(arrived, s->spineY_T, 0);
  EXPECT_FALSE(s->lookTGT);
  EXPECT_NE(s->spineX_T, arrived) << "a new glance once the neck has arrived";
  EXPECT_LE(std::fabs(s->spineX_T), 15);
  // The vertical glance stays within a quarter of pitch_max: 10 / 4 = 2.5.
  EXPECT_LE(std::fabs(s->spineY_T), 2.5f);
}

}  // namespace
}  // namespace creaturetest
