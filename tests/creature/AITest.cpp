// The computer-driven creature's plans: budgets, the needs drawn on a coin flip, prey
// and food choices, custom targets, enemies, herds and the path search.
#include <gtest/gtest.h>

#include <map>

#include "engine/physics/Physics.h"

#include "tests/creature/CreatureFixture.h"

namespace creaturetest {
namespace {

// Puts creatures into a chosen state by hand, runs either the whole AICore or a single search on
// them, and reads the resulting plan. A plan is spread over several fields: behavior names it,
// objectTGT and vectorTGT say where it leads, and behaviorCount is its budget. NoPlan clears the
// name and targets between choices, and loop decides whether a call counts as a vital-tick frame,
// which it does at 0. Since choices and directions are partly random, several tests repeat a call
// and check a count or a range.
constexpr int kIdles[7] = {1, 2, 0, 0, 5, 6, 7};

// Runs one AI step without stepping the engine, so physics and deferred destroys do not move on
// between calls.
void Think(shared* s) { s->AICore(kIdles[0], kIdles[1], kIdles[2], kIdles[3], kIdles[4], kIdles[5], kIdles[6]); }

// The creature's record between plans, outside a vital-tick frame.
void NoPlan(shared* s) {
  s->vectorTGT = Vector3::zero();
  s->objectTGT.Reset();
  s->objectCOL.Reset();
  s->behavior = "";
  // A value other than 0 keeps the tick-only checks out of the way; tests of those checks set loop
  // to 0 after calling this. The budget and the needs are not reset here.
  s->loop = 50;
}

TEST(AIPlan, APlanWithABudgetOfNFramesRunsNPlusOneSteps) {
  CreatureFixture f;
  shared* s = f.Make({});
  GameObject* waypoint = GameObject::Create("Waypoint");
  waypoint->transform()->SetPosition({0, 0, 40});
  s->PathEditor.push_back({waypoint, shared::PathType::Walk, 100});
  NoPlan(s);
  Think(s);  // chooses the waypoint; the plan runs from the next frame
  ASSERT_EQ(s->behavior, "ToWaypoint");
  ASSERT_FLOAT_EQ(s->behaviorCount, 5000);
  int steps = 0;
  // A zero vectorTGT marks the end of the plan. The cap of 6000 stops the loop if the plan never
  // ends. The call that chose the plan is not counted, so a budget of 5000 gives 5001 steps.
  while (s->vectorTGT != Vector3::zero() && steps < 6000) {
    Think(s);
    ++steps;
  }
  EXPECT_EQ(steps, 5001);
}

TEST(AIPlan, APlanWithoutABudgetEndsInTheFrameItStarted) {
  CreatureFixture f;
  shared* s = f.Make({});
  s->TargetEditor.push_back({f.camera->gameObject(), shared::TargetType::Enemy, 0});
  s->vectorTGT = {0, 0, 30};  // some plan is running
  s->behavior = "ToPath";
  s->behaviorCount = 0;
  s->loop = 0;  // custom targets are checked in tick frames
  Think(s);
  // Zero rather than the old {0, 0, 30} shows that the running plan was ended as well.
  EXPECT_EQ(s->vectorTGT, Vector3::zero()) << "the custom target took over and was dropped at once";
}

// How often a fresh plan choice picks each behaviour.
std::map<std::string, int> Choices(CreatureFixture& f, shared* s, int rounds) {
  std::map<std::string, int> seen;
  for (int i = 0; i < rounds; ++i) {
    // Without this the plan from the last round would simply go on, and one choice would be
    // counted many times.
    NoPlan(s);
    Think(s);
    ++seen[s->behavior];
  }
  (void)f;
  // Behaviours that never came up have no entry; looking them up with [] gives 0, which the
  // callers rely on.
  return seen;
}

TEST(AINeeds, SeventyFourFoodIsNeverHungryAndNoneIsHungryOnTheCoinsSide) {
  for (float food : {74.0f, 0.0f}) {
    CreatureFixture f;
    CreatureSpec spec;
    spec.specie = "Anky";
    spec.diet = "Herbivorous";
    spec.position = {11.5f, 0, 11.5f};  // the grass patch lies just south-west
    shared* s = f.Make(spec);
    s->Food = food;
    auto seen = Choices(f, s, 400);
    if (food >= 74) {
      EXPECT_EQ(seen["ToEat"], 0);
    } else {
      // With an even coin 400 rounds give 200 on average with a standard deviation of 10, so 150
      // and 250 lie five deviations out and chance failures are very rare.
      EXPECT_GT(seen["ToEat"], 150) << "about half the choices, on the coin's side";
      EXPECT_LT(seen["ToEat"], 250);
    }
  }
}

TEST(AINeeds, SwimmersNeverSeekWaterOrSleep) {
  CreatureFixture f;
  CreatureSpec spec;
  // The parameter list is all that sets this spec apart from the default one used for the walker
  // below.
  spec.params = {"Attack", "Move", "Pitch", "Idle", "Turn"};
  shared* s = f.Make(spec);
  s->Water = 0;
  s->Fatigue = 0;
  auto seen = Choices(f, s, 300);
  EXPECT_EQ(seen["ToDrink"], 0);
  EXPECT_EQ(seen["ToSleep"], 0);
  // A walker in the same state does go to sleep (no water to find here).
  CreatureFixture g;
  shared* w = g.Make({});
  w->Water = 100;
  w->Fatigue = 0;
  auto walker = Choices(g, w, 300);
  EXPECT_GT(walker["ToSleep"], 50);
}

TEST(AIHunting, AWeakCarnivoreWithoutACarcassDoesNotHunt) {
  // The two values stand on either side of the limit: at 25 hunting is ruled out, at 26 it is
  // possible again.
  for (float health : {25.0f, 26.0f}) {
    CreatureFixture f;
    shared* s = f.Make({});
    CreatureSpec prey;
    prey.name = "Prey";
    prey.specie = "Anky";
    prey.diet = "Herbivorous";
    prey.position = {0, 0, 20};
    f.Make(prey);
    s->Food = 0;
    s->Health = health;
    auto seen = Choices(f, s, 200);
    if (health <= 25) EXPECT_EQ(seen["ToHunt"], 0);
    else EXPECT_GT(seen["ToHunt"], 50);
  }
}

TEST(AIHunting, AStarvingCarnivoreMayTakeItsOwnKind) {
  struct Case {
    float food;
    bool hunts;
  } cases[] = {{0, true}, {1, false}};
  // Kin keeps the default species and so matches the hunter. Only food of exactly 0 lifts the bar
  // on its own kind; 1 is already enough to refuse.
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    CreatureSpec kin;
    kin.name = "Kin";
    kin.position = {0, 0, 20};
    shared* other = f.Make(kin);
    s->Food = c.food;
    NoPlan(s);
    EXPECT_EQ(s->FindPrey(), c.hunts) << c.food;
    // Compares two truths: the kin is the target exactly when a hunt is expected.
    EXPECT_EQ(s->objectTGT.get() == other->gameObject(), c.hunts);
    if (c.hunts) EXPECT_EQ(s->behavior, "ToHunt");
  }
}

TEST(AIHunting, AHerbivoreIsTakenAtOnceARivalOnlyIfNothingBetterFollows) {
  CreatureFixture f;
  shared* s = f.Make({});
  CreatureSpec rival;
  rival.name = "Rival";
  rival.specie = "Comp";
  rival.position = {0, 0, 10};
  rival.withers = 0.5f;
  shared* r = f.Make(rival);
  NoPlan(s);
  // False does not mean that nothing was chosen: the target and the behaviour are already set, as
  // the next checks show.
  EXPECT_FALSE(s->FindPrey()) << "a rival carnivore is taken but the search says no";
  EXPECT_EQ(s->objectTGT.get(), r->gameObject());
  EXPECT_EQ(s->behavior, "ToHunt");
  CreatureSpec prey;
  prey.name = "Prey";
  prey.specie = "Anky";
  prey.diet = "Herbivorous";
  prey.position = {0, 0, 30};
  shared* p = f.Make(prey);
  // Drops the rival first, so the second search has to choose afresh between a rival at 10 and a
  // herbivore at 30. The herbivore wins although it is farther off.
  NoPlan(s);
  EXPECT_TRUE(s->FindPrey());
  EXPECT_EQ(s->objectTGT.get(), p->gameObject());
}

TEST(AICustomTargets, AnUnlimitedEnemyIsApproachedFromAnyDistance) {
  struct Case {
    float distance;
    int range;
    std::string behaviour;
  } cases[] = {{80, 0, "ToTarget"}, {500, 0, "ToTarget"}, {30, 0, "Battle"}, {80, 60, ""}};
  // Range 0 means no limit, so 500 away is still approached, while range 60 rules out an enemy at
  // 80. At 30 the creature goes straight into battle instead of approaching.
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    GameObject* enemy = GameObject::Create("Enemy");
    enemy->transform()->SetPosition({0, 0, c.distance});
    s->TargetEditor.push_back({enemy, shared::TargetType::Enemy, c.range});
    NoPlan(s);
    s->loop = 0;
    bool took = s->FindCustomTarget();
    EXPECT_EQ(took, !c.behaviour.empty()) << c.distance;
    EXPECT_EQ(s->behavior, c.behaviour) << c.distance;
  }
}

TEST(AICustomTargets, GoneEntriesLeaveTheListAndOutsideTicksNothingIsChecked) {
  CreatureFixture f;
  shared* s = f.Make({});
  GameObject* gone = GameObject::Create("Gone");
  s->TargetEditor.push_back({gone, shared::TargetType::Friend, 0});
  Destroy(gone);
  f.eng->Step();
  s->loop = 3;
  // True here only stops the caller from looking further; no target was taken and the list was not
  // even cleaned, so the gone entry is still counted below.
  EXPECT_TRUE(s->FindCustomTarget()) << "not a tick frame: nothing to decide";
  EXPECT_EQ(s->TargetEditor.size(), 1u);
  s->loop = 0;
  EXPECT_FALSE(s->FindCustomTarget());
  EXPECT_TRUE(s->TargetEditor.empty());
}

TEST(AIEnemies, HerbivoresFleeHuntersAndFightThoseWhoAttackThem) {
  struct Case {
    std::string hunterBehaviour;
    bool targetsMe;
    float health;
    std::string expected;
  } cases[] = {
      {"ToHunt", false, 100, "ToFlee"}, {"Battle", true, 100, "Battle"}, {"Battle", true, 25, "ToFlee"},
      {"Battle", false, 100, ""},       {"ToPath", false, 100, ""},
  };
  // A hunter on the prowl is fled from whoever it is after. One in battle matters only if its
  // target is this creature, and then health decides: 100 fights back, 25 flees.
  for (const Case& c : cases) {
    CreatureFixture f;
    CreatureSpec me;
    me.specie = "Anky";
    me.diet = "Herbivorous";
    shared* s = f.Make(me);
    CreatureSpec h;
    h.name = "Hunter";
    h.position = {0, 0, 20};
    shared* hunter = f.Make(h);
    hunter->behavior = c.hunterBehaviour;
    if (c.targetsMe) hunter->objectTGT = s->gameObject();
    NoPlan(s);
    // Gives the creature an ordinary plan under way, which a found enemy must replace.
    s->behavior = "ToPath";
    s->loop = 0;
    s->Health = c.health;
    bool found = s->FindEnemy();
    EXPECT_EQ(found, !c.expected.empty()) << c.hunterBehaviour << " " << c.health;
    if (found) {
      EXPECT_EQ(s->behavior, c.expected);
      EXPECT_FLOAT_EQ(s->behaviorCount, 2500);
      EXPECT_EQ(s->objectTGT.get(), hunter->gameObject());
    }
  }
}

TEST(AIEnemies, ACarnivoreConfrontsRivalsByItsSize) {
  struct Case {
    Vector3 rivalBody;
    std::string expected;
  } cases[] = {{{1, 1, 2}, "Battle"}, {{1, 1, 4}, "ToFlee"}};
  // The rival's length is set against this creature's own scale.z of 1: twice as long is still
  // fought, four times as long is fled from.
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});  // scale.z 1
    CreatureSpec r;
    r.name = "Rival";
    r.specie = "Carn";
    r.position = {0, 0, 20};
    r.bodySize = c.rivalBody;
    shared* rival = f.Make(r);
    rival->behavior = "Hunt";
    NoPlan(s);
    s->behavior = "ToPath";
    s->loop = 0;
    EXPECT_TRUE(s->FindEnemy());
    EXPECT_EQ(s->behavior, c.expected);
  }
}

TEST(AIHerd, JoinsItsKindAndCopiesWhatTheyDo) {
  struct Case {
    std::string theirs;
    float food;
    std::string mine;
  } cases[] = {{"ToPath", 100, "ToHerd"}, {"Eat", 50, "ToEat"}, {"Eat", 80, "ToHerd"}, {"ToHunt", 100, "ToHunt"}};
  // Eating is copied only by a friend with room for it: at food 50 it joins the meal, at 80 it
  // just follows the herd. Hunting is copied even by a herbivore at full food.
  for (const Case& c : cases) {
    CreatureFixture f;
    CreatureSpec me;
    me.specie = "Anky";
    me.diet = "Herbivorous";
    shared* s = f.Make(me);
    // Copying the spec gives both the same species and diet, which makes them a herd.
    CreatureSpec o = me;
    o.name = "Friend";
    o.position = {0, 0, 30};
    shared* other = f.Make(o);
    other->behavior = c.theirs;
    other->vectorTGT = {5, 0, 5};
    NoPlan(s);
    s->Food = c.food;
    EXPECT_TRUE(s->FindFriend());
    EXPECT_EQ(s->behavior, c.mine) << c.theirs;
  }
  // Too close to count as someone to join.
  CreatureFixture f;
  shared* s = f.Make({});
  CreatureSpec o;
  o.name = "Friend";
  o.position = {0, 0, 5};  // 25 * scale.x (0.5) = 12.5 is the least distance
  f.Make(o);
  NoPlan(s);
  EXPECT_FALSE(s->FindFriend());
}

TEST(AIPath, WalkersFindGroundAndFailuresWidenTheSearch) {
  CreatureFixture f;
  CreatureSpec spec;
  spec.position = {0, 0, 0};
  shared* s = f.Make(spec);
  s->behavior = "ToPath";
  ASSERT_TRUE(s->FindPath(false));
  float reach = Vector3::Distance(s->vectorTGT, s->transform()->position());
  // A walk target lies 5 to 20 away; the extra 0.1 allows for rounding.
  EXPECT_GE(reach, 5 - 0.1f);
  EXPECT_LE(reach, 20 + 0.1f);
  EXPECT_NEAR(s->vectorTGT.y, 0, 1e-3f) << "on the floor";
  EXPECT_FLOAT_EQ(s->rndAngle, 0);

  // Out over nothing every search fails: 15 degrees wider each time, and past 360 the
  // next one starts again from 0.
  s->transform()->SetPosition({500, 0, 0});
  // The creature was moved without an engine step, so physics has to be told before the search
  // casts against the world.
  Physics::SyncTransforms();
  s->rndAngle = 0;
  // Round 25 starts from 360, which is not yet past the limit, so it still widens to 375. Only the
  // call after the loop finds the angle too large and starts over.
  for (int i = 1; i <= 25; ++i) {
    EXPECT_FALSE(s->FindPath(false));
    EXPECT_FLOAT_EQ(s->rndAngle, 15.0f * i) << i;
  }
  EXPECT_FALSE(s->FindPath(false));  // 375 > 360
  EXPECT_FLOAT_EQ(s->rndAngle, 0);
  EXPECT_EQ(s->vectorTGT, Vector3::zero());
  EXPECT_EQ(s->anm->GetInteger("Move"), 0);
}

TEST(AIPath, AFailedEscapeKeepsTheOldEscapePointAndAGoodOneLeadsAway) {
  CreatureFixture f;
  CreatureSpec spec;
  spec.position = {0, 0, 0};
  shared* s = f.Make(spec);
  GameObject* pursuer = GameObject::Create("Pursuer");
  pursuer->transform()->SetPosition({0, 0, -5});
  s->objectTGT = pursuer;
  s->behavior = "ToFlee";
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(s->FindPath(true));
    // The pursuer stands behind at -5, so away is +Z. For withers of 1 the worst case is 25 *
    // cos(15 degrees), about 24.1, well clear of 15.
    EXPECT_GT(s->vectorTGT.z, 15) << "25 withers away, within 15 degrees of straight away";
  }
  // From the floor's far edge away is over nothing.
  s->transform()->SetPosition({0, 0, 45});
  pursuer->transform()->SetPosition({0, 0, 40});
  Physics::SyncTransforms();
  // A recognisable non-zero point: unlike the ordinary search, which ends with a zero target, a
  // failed escape must leave this one alone.
  Vector3 old{1, 2, 3};
  s->vectorTGT = old;
  EXPECT_FALSE(s->FindPath(true));
  EXPECT_EQ(s->vectorTGT, old);
}

TEST(AIPath, SightLinesIgnoreTheCreaturesOwnParts) {
  CreatureFixture f;
  shared* s = f.Make({});
  // A head collider ahead of the withers, as the rigs have.
  GameObject* head = GameObject::Create("head", s->transform()->GetChild(0));
  head->transform()->SetLocalPosition({0, 1, 1});
  head->AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
  Physics::SyncTransforms();
  s->behavior = "ToPath";
  int found = 0;
  // Directions are random, so one success would prove little; a single search blocked by the head
  // brings the sum below 10.
  for (int i = 0; i < 10; ++i) found += s->FindPath(false);
  EXPECT_EQ(found, 10);
}

}  // namespace
}  // namespace creaturetest
