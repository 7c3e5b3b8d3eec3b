// The gait operations: the rndMove bands, the steering modes of "Turn", the pitch of
// fliers and swimmers, and the vitals fed while eating, drinking and sleeping.
#include <gtest/gtest.h>

#include "tests/creature/CreatureFixture.h"

namespace creaturetest {
namespace {

// Checks how the gait operations turn a roll of rndMove and a steering angle into the animator's
// Move, Idle, Turn and Pitch. The tests build a creature, write inputs straight into its fields,
// call an operation and read the animator back, mostly through these three readers. They run no
// engine frames themselves, so what they read comes from the calls alone.
int Move(shared* s) { return s->anm->GetInteger("Move"); }
int Idle(shared* s) { return s->anm->GetInteger("Idle"); }
float Turn(shared* s) { return s->anm->GetFloat("Turn"); }

// The position of Pitch decides the kind: third makes a swimmer, second, as in kFlier, a flier.
// Reordering the names changes the creature.
const std::vector<std::string> kSwimmer = {"Attack", "Move", "Pitch", "Idle", "Turn"};
const std::vector<std::string> kFlier = {"Attack", "Pitch", "Move", "Idle", "Turn"};

TEST(Walk, BandsOfRndMove) {
  // idle1..4 = 11, 12, 13, 14; rndIdle 3 picks idle3.
  struct Case {
    int rnd;
    int move, idle;
  } cases[] = {{0, 0, 13}, {2, 0, 13}, {3, 0, 0}, {40, 0, 0}, {41, 1, 0}, {97, 1, 0}, {98, 1, 1}, {99, 1, 1}};
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    // At rate 1 Turn reaches its goal in a single call, so the reading below is the goal itself.
    s->ang_t = 1;
    s->delta = 30;  // "forward" steers right beyond 15 degrees, "reset" steers to 0
    // Starts true, so the check for false below can only pass if the walk cleared it.
    s->anm->SetBool("Attack", true);
    s->anmWalk(c.rnd, 3, 11, 12, 13, 14);
    EXPECT_EQ(Move(s), c.move) << c.rnd;
    EXPECT_EQ(Idle(s), c.idle) << c.rnd;
    EXPECT_FLOAT_EQ(Turn(s), c.move == 1 ? 1 : 0) << c.rnd;
    EXPECT_FALSE(s->anm->GetBool("Attack")) << "travelling clears the attack";
  }
}

// Delta 100 turns on the spot with Move -10 and -100 with 10, so the signs are opposite. Exactly
// 90 still runs with Move 2, and exactly 15 lies inside the dead band and gives Turn 0.
TEST(Steering, ForwardTurnsOnTheSpotBeyondNinetyUnlessLevitating) {
  struct Case {
    float delta;
    bool levitating;
    int move;
    float turn;
  } cases[] = {{100, false, -10, 1}, {100, true, 2, 1}, {-100, false, 10, -1}, {90, false, 2, 1}, {15, false, 2, 0}};
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    s->ang_t = 1;
    s->delta = c.delta;
    s->OnLevitation = c.levitating;
    s->anmRun(10);
    EXPECT_EQ(Move(s), c.move) << c.delta << c.levitating;
    EXPECT_FLOAT_EQ(Turn(s), c.turn) << c.delta;
  }
}

// Strafe holds the target to the side: 87 needs no turn, 40 steers by -1 and 95 by 1, mirrored for
// negative angles. In this table only forwardFast shows a partial goal, 0.5 at half a degree,
// clamped to 1 at 30. An unknown mode ends at 0 like reset.
TEST(Steering, TheModesSetTheirGoals) {
  struct Case {
    const char* mode;
    float delta;
    float goal;
  } cases[] = {
      {"target", 46, 1},       {"target", 45, 0},        {"target", -46, -1},     {"forward", 16, 1},
      {"forward", -16, -1},    {"backward", 166, 1},     {"backward", 160, 0},    {"backward", -170, -1},
      {"strafe", 40, -1},      {"strafe", 87, 0},        {"strafe", 95, 1},       {"strafe", -40, 1},
      {"strafe", -87, 0},      {"strafe", -95, -1},      {"forwardFast", 0.5f, 0.5f}, {"forwardFast", 30, 1},
      {"reset", 120, 0},       {"anything", 120, 0},
  };
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    s->ang_t = c.mode == std::string("forwardFast") ? 2 : 1;  // forwardFast steers at half the rate
    s->delta = c.delta;
    s->anmTowardsTarget(c.mode);
    EXPECT_FLOAT_EQ(Turn(s), c.goal) << c.mode << " " << c.delta;
  }
}

// Turn starts at 0 and moves the rate's share of the way to the goal, which is 1 at delta 60: rate
// 0.25 gives 0.25. Rates are held to 0..1, so 5 cannot overshoot and -3 cannot turn the other way.
TEST(Steering, TheRateSnapsAboveOneAndFreezesAtZero) {
  struct Case {
    float rate;
    float expected;
  } cases[] = {{5, 1}, {1, 1}, {0.25f, 0.25f}, {0, 0}, {-3, 0}};
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    s->ang_t = c.rate;
    s->delta = 60;
    s->anmTowardsTarget("forward");
    EXPECT_FLOAT_EQ(Turn(s), c.expected) << c.rate;
  }
}

TEST(Steering, ForwardFastTurnsTheBodyATenthOfTheWay) {
  CreatureFixture f;
  shared* s = f.Make({});
  s->direction = Quaternion::Euler(0, 50, 0);
  s->anmTowardsTarget("forwardFast");
  EXPECT_NEAR(s->transform()->rotation().eulerAngles().y, 5, 1e-3f);
}

// Pitch matches the downward angle as a share of 90 degrees: 5 down and 5 across is 45 degrees, so
// 0.5. A head exactly on the target has no angle to measure and gets 1.
TEST(Pitch, FollowsTheTargetBelowOrAboveTheHead) {
  struct Case {
    Vector3 head, target;
    float pitch;
  } cases[] = {
      {{0, 5, 0}, {0, 5, 0}, 1},    // head exactly at the target
      {{0, 5, 0}, {0, 0, 0}, 1},    // straight below
      {{0, 5, 0}, {0, 10, 0}, -1},  // straight above
      {{0, 5, 0}, {10, 5, 0}, 0},   // level
      {{0, 5, 0}, {5, 0, 0}, 0.5f},
  };
  for (const Case& c : cases) {
    CreatureFixture f;
    CreatureSpec spec;
    spec.params = kSwimmer;
    shared* s = f.Make(spec);
    s->fixedHeadPos = c.head;
    s->vectorTGT = c.target;
    s->anmEat(50, 5, 1, 1, 0, 0, 0);
    EXPECT_NEAR(s->anm->GetFloat("Pitch"), c.pitch, 1e-4f) << ToString(c.target);
  }
}

// Rolls from 41 up eat, 11 to 40 stand with Idle 0, and 10 shows a plain idle. One fed call adds
// 0.05 to each of the three vitals.
TEST(Feeding, EatingFeedsOnlyInTheEatingBand) {
  struct Case {
    int rnd;
    int idle;
    bool fed;
  } cases[] = {{41, 5, true}, {99, 5, true}, {40, 0, false}, {11, 0, false}, {10, 11, false}};
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    s->Food = 50;
    s->Water = 20;
    s->Health = 20;
    s->anmEat(c.rnd, 5, 1, 11, 12, 0, 0);
    EXPECT_EQ(Idle(s), c.idle) << c.rnd;
    EXPECT_EQ(Move(s), 0);
    EXPECT_NEAR(s->Food, c.fed ? 50.05f : 50, 1e-4f) << c.rnd;
    EXPECT_NEAR(s->Water, c.fed ? 20.05f : 20, 1e-4f) << "thirst is eased only below 25";
    EXPECT_NEAR(s->Health, c.fed ? 20.05f : 20, 1e-4f);
  }
}

TEST(Feeding, AFlierInTheAirOnlyHoldsItsPitch) {
  CreatureFixture f;
  CreatureSpec spec;
  spec.params = kFlier;
  spec.position = {0, 20, 0};
  shared* s = f.Make(spec);
  s->GetGroundAlt(false, 0);
  ASSERT_FALSE(s->IsOnGround);
  s->Water = 50;
  s->Fatigue = 50;
  s->anmDrink(6);
  EXPECT_FLOAT_EQ(s->anm->GetFloat("Pitch"), 0.25f);
  EXPECT_FLOAT_EQ(s->Water, 50);
  EXPECT_EQ(Idle(s), 0);
  s->anmSleep(7);
  EXPECT_FLOAT_EQ(s->Fatigue, 50);
  EXPECT_FLOAT_EQ(s->anm->GetFloat("Pitch"), 0.25f);
}

TEST(Feeding, DrinkingAndSleepingFeedTheirVitals) {
  CreatureFixture f;
  shared* s = f.Make({});
  s->Water = 50;
  s->Health = 20;
  s->anmDrink(6);
  EXPECT_EQ(Idle(s), 6);
  EXPECT_NEAR(s->Water, 50.05f, 1e-4f);
  EXPECT_NEAR(s->Health, 20.05f, 1e-4f);
  // Sleep restores Fatigue by 0.01 a call but Health by 0.05. Health is set anew below so that the
  // drink's gain does not carry over.
  s->Fatigue = 50;
  s->Health = 80;
  s->anmSleep(7);
  EXPECT_EQ(Idle(s), 7);
  EXPECT_NEAR(s->Fatigue, 50.01f, 1e-4f);
  EXPECT_NEAR(s->Health, 80.05f, 1e-4f) << "sleep heals below 100";
}

// Rolls from 76 up give Move 0, 26 to 75 give 1 and 0 to 25 give -1. The attack flag is set in all
// three bands.
TEST(Fighting, MeleeBandsAndTheAttackFlag) {
  struct Case {
    int rnd;
    int move;
  } cases[] = {{99, 0}, {76, 0}, {75, 1}, {51, 1}, {50, 1}, {26, 1}, {25, -1}, {0, -1}};
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    s->anmMeleeFight(c.rnd);
    EXPECT_EQ(Move(s), c.move) << c.rnd;
    EXPECT_TRUE(s->anm->GetBool("Attack"));
    EXPECT_EQ(Idle(s), 0);
  }
  // Closing in strikes only in the upper half.
  for (int rnd : {51, 50}) {
    CreatureFixture f;
    shared* s = f.Make({});
    s->anmRangeFight(rnd);
    EXPECT_EQ(Move(s), 2);
    EXPECT_EQ(s->anm->GetBool("Attack"), rnd == 51);
  }
}

}  // namespace
}  // namespace creaturetest
