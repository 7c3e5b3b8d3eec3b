// The record's creation and frame step: capabilities from the animator's parameter
// order, the vital tick every 101 frames, death handled once per life, removal on and
// off screen, the health bar refresh and bad content.
#include <gtest/gtest.h>

#include "app/PlayerPrefsKey.h"
#include "creature/RandomDino.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"
#include "tests/creature/CreatureFixture.h"

namespace creaturetest {
namespace {

// Checks the creature record over its life: what it reads from the rig and the animator when made,
// the vital tick, death, removal, the health bar and switching the AI off. The tests write fields
// directly, then run engine frames or call one method. Two counters carry the timing: loop runs up
// to 100 and wraps to 0 with the vital tick, and behaviorCount runs down after death until the
// body is removed. A removed creature takes its record with it, so the removal tests hold a Ref to
// the object.
TEST(CreatureCreation, CapabilitiesComeFromTheParameterOrder) {
  struct Case {
    // Positions count from the start of the list. Attack must be first; second, Pitch means flying
    // and OnGround jumping; third, Pitch means swimming. So Move, Pitch without Attack makes a
    // flier, though Pitch follows Move.
    std::vector<std::string> params;
    bool attack, fly, swim, jump;
  } cases[] = {
      {{"Attack", "Move", "Idle", "Turn"}, true, false, false, false},
      {{"Attack", "Pitch", "Move", "Idle", "Turn"}, true, true, false, false},
      {{"Attack", "Move", "Pitch", "Idle", "Turn"}, true, false, true, false},
      {{"Attack", "OnGround", "Move", "Idle", "Turn"}, true, false, false, true},
      {{"Move", "Pitch", "Idle", "Turn"}, false, true, false, false},
      {{"Move", "Idle", "Turn"}, false, false, false, false},
  };
  for (const Case& c : cases) {
    CreatureFixture f;
    CreatureSpec spec;
    spec.params = c.params;
    shared* s = f.Make(spec);
    ASSERT_TRUE(s->IsReady());
    EXPECT_EQ(s->CanAttack, c.attack) << c.params[0] << c.params[1];
    EXPECT_EQ(s->CanFly, c.fly) << c.params[1];
    EXPECT_EQ(s->CanSwim, c.swim) << c.params[1];
    EXPECT_EQ(s->CanJump, c.jump) << c.params[1];
  }
}

TEST(CreatureCreation, DietSpeciesSizesAndTheManagerComeFromTheObject) {
  CreatureFixture f;
  CreatureSpec spec;
  spec.specie = "Anky";
  spec.diet = "Herbivorous";
  spec.withers = 1.5f;
  spec.bodySize = {2, 1.4f, 4};
  shared* s = f.Make(spec);
  EXPECT_EQ(s->regime, "Herbivorous");
  EXPECT_EQ(s->specie, "Anky");
  EXPECT_EQ(s->manager.get(), f.mgr);
  EXPECT_NEAR(s->withersSize, 1.5f, 1e-4f);
  // Scale holds half the body's size: 2 / 2 = 1 across and 4 / 2 = 2 along. SetScale measures
  // again, so at 0.5 the length value becomes 1.
  EXPECT_NEAR(s->scale.x, 1.0f, 1e-3f);
  EXPECT_NEAR(s->scale.z, 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(s->body->maxDepenetrationVelocity(), 1);
  // The start may lie anywhere in the tick's cycle, so tests that depend on the tick set loop
  // themselves.
  EXPECT_GE(s->loop, 0);
  EXPECT_LE(s->loop, 100);
  ASSERT_NE(s->EffectPool, nullptr);
  EXPECT_EQ(s->EffectPool->name(), "EffectPool");

  // Half the size halves the measures.
  s->SetScale(0.5f);
  EXPECT_NEAR(s->withersSize, 0.75f, 1e-4f);
  EXPECT_NEAR(s->scale.z, 1.0f, 1e-3f);
}

TEST(CreatureCreation, TheSecondAllosaurusRendererIsItsBody) {
  CreatureFixture f;
  CreatureSpec spec;
  spec.name = "Player_Allosaurus";
  shared* s = f.Make(spec);
  // Give it an eye renderer first, as that rig has, and a body of another size second.
  GameObject* sp = s->transform()->GetChild(0)->gameObject();
  GameObject* eyes = GameObject::Create("eyes", sp->transform());
  eyes->AddComponent<MeshFilter>(Mesh::CreateBox({0.2f, 0.2f, 0.2f}));
  eyes->transform()->SetSiblingIndex(0);
  auto* er = eyes->AddComponent<SkinnedMeshRenderer>();
  // The renderers were gathered when the creature was made, so the eyes are put in front by hand;
  // SetScale then measures with the new order.
  s->rend.insert(s->rend.begin(), er);
  s->SetScale(0.5f);
  // 2 * 0.5 / 2 gives 0.5, while the eyes would give 0.2 * 0.5 / 2 = 0.05.
  EXPECT_NEAR(s->scale.z, 0.5f, 1e-3f) << "the body (2 long at scale 0.5), not the eyes";
}

TEST(CreatureCreation, ARigWithoutItsWithersBoneSaysSoAndStaysInert) {
  CreatureFixture f;
  CreatureSpec spec;
  spec.name = "Broken";
  spec.withWithers = false;
  // Without the withers bone the species object's first child is the body part; take
  // that away too so the species object is empty of bones.
  spec.bodySize = {1, 1, 1};
  f.eng->BeginConstruction();
  GameObject* root = GameObject::Create("Broken");
  root->SetTag("Creature");
  GameObject::Create("Rap", root->transform())->SetTag("Carnivorous");
  auto* anm = root->AddComponent<Animator>();
  anm->SetController(MakeController(spec));
  root->AddComponent<Rigidbody>()->SetIsKinematic(true);
  shared* s = root->AddComponent<shared>();
  s->Health = 50;
  // Food at 0 would drain Health at each tick, and 300 frames hold at least two ticks, so an
  // unchanged 50 shows that none ran.
  s->Food = 0;
  f.eng->EndConstruction();
  f.Steps(300);
  EXPECT_FALSE(s->IsReady());
  EXPECT_TRUE(f.eng->log().Contains("Creature \"Broken\" is inert", LogLevel::Error));
  EXPECT_TRUE(f.eng->log().Contains("has no root bone (withers)"));
  EXPECT_FLOAT_EQ(s->Health, 50) << "no vital cycle runs on an inert creature";
  // Its operations do nothing either.
  s->GetGroundAlt(true, 0);
  s->AICore(1, 2, 0, 0, 3, 4, 5);
  s->GetUserInputs(1, 2, 0, 0, 3, 4, 5, 0);
  EXPECT_EQ(s->vectorTGT, Vector3::zero());
}

// One vital tick: the frame after `loop` reached 100.
void Tick(CreatureFixture& f, shared* s) {
  s->loop = 100;
  f.eng->Step();
  // In gtest a failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(s->loop, 0);
}

// One empty need is enough to turn the tick's 0.1 from a gain into a loss. Empty means 0: food at
// 0.01 still heals, and 99.95 + 0.1 stops at 100.
TEST(VitalTick, EmptyNeedsDrainHealthAndFullOnesHeal) {
  struct Case {
    float water, food, fatigue, health, expected;
  } cases[] = {
      {50, 0, 50, 50, 49.9f},     // exactly 0 food drains even below 100
      {50, 0.01f, 50, 50, 50.1f},  // a crumb of food still heals
      {0, 50, 50, 80, 79.9f},
      {50, 50, 0, 80, 79.9f},
      {50, 50, 50, 100, 100},     // full health stays full
      {50, 50, 50, 99.95f, 100},  // and is clamped there
  };
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    s->Water = c.water;
    s->Food = c.food;
    s->Fatigue = c.fatigue;
    s->Health = c.health;
    Tick(f, s);
    EXPECT_NEAR(s->Health, c.expected, 1e-4f) << c.water << " " << c.food << " " << c.fatigue;
  }
}

TEST(VitalTick, ComesEvery101FramesOfSimulation) {
  CreatureFixture f;
  shared* s = f.Make({});
  s->Food = 0;
  s->Health = 50;
  // A fixed start makes the count exact: 303 frames are 3 * 101. With Food at 0 each tick lowers
  // Health by 0.1, so a changed Health marks a tick.
  s->loop = 0;
  int ticks = 0;
  float last = s->Health;
  for (int frame = 0; frame < 303; ++frame) {
    f.eng->Step();
    if (s->Health != last) ++ticks;
    last = s->Health;
  }
  EXPECT_EQ(ticks, 3);
}

TEST(VitalTick, OnlyMovingCreaturesHungerThirstAndTire) {
  struct Case {
    std::vector<std::string> params;
    int move;
    bool hungers, thirstsAndTires, swimmerRefills;
  } cases[] = {
      {{"Attack", "Move", "Idle", "Turn"}, 0, false, false, false},
      {{"Attack", "Move", "Idle", "Turn"}, 1, true, true, false},
      {{"Attack", "Move", "Idle", "Turn"}, -10, true, true, false},
      {{"Attack", "Move", "Pitch", "Idle", "Turn"}, 2, true, false, true},  // a swimmer
      {{"Attack", "Move", "Pitch", "Idle", "Turn"}, 0, false, false, false},
  };
  for (const Case& c : cases) {
    // The seed differs between gaits; adding 40 keeps it from going negative, as -10 gives 30.
    CreatureFixture f(static_cast<uint32_t>(c.move + 40));
    CreatureSpec spec;
    spec.params = c.params;
    shared* s = f.Make(spec);
    s->anm->SetInteger("Move", c.move);
    float drops[3] = {0, 0, 0};
    for (int i = 0; i < 20; ++i) {
      // Each tick starts from 50 again, so the drops of twenty ticks can be added up and no need
      // runs empty on the way.
      s->Food = s->Water = s->Fatigue = 50;
      Tick(f, s);
      drops[0] += 50 - s->Food;
      drops[1] += 50 - s->Water;
      drops[2] += 50 - s->Fatigue;
      for (float* v : {&s->Food, &s->Water, &s->Fatigue}) EXPECT_LE(50 - *v, 0.5f + 1e-4f);
    }
    EXPECT_EQ(drops[0] > 0, c.hungers) << c.move;
    if (c.swimmerRefills) {
      EXPECT_FLOAT_EQ(s->Water, 100);
      EXPECT_FLOAT_EQ(s->Fatigue, 100);
    } else {
      EXPECT_EQ(drops[1] > 0, c.thirstsAndTires) << c.move;
      EXPECT_EQ(drops[2] > 0, c.thirstsAndTires) << c.move;
    }
  }
}

TEST(Death, AComputerCreaturePaysCoinsHidesItsBarAndAsksForARespawnOnce) {
  for (float countAtDeath : {0.0f, 40.0f}) {
    CreatureFixture f;
    shared* s = f.Make({});
    auto* bar = s->gameObject()->AddComponent<RecordingBar>();
    s->FollowBlood = bar;
    GameObject* spawnerGo = GameObject::Create("RandomDino");
    auto* spawner = spawnerGo->AddComponent<RandomDino>();
    spawner->CurrentNumber = 0;
    // The template builds nothing, so respawns raise the count without adding creatures that could
    // die or pay.
    spawner->Dinos.push_back(Prefab{"Marker", [](GameObject&) {}});
    // Land everywhere the spawner may look, so each request spawns two.
    GameObject* land = GameObject::Create("Land");
    land->SetLayer(f.landLayer);
    land->transform()->SetPosition({0, -1, 0});
    land->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
    f.eng->Step();
    int coins = PlayerPrefsKey::GetGameCoins();
    s->behaviorCount = countAtDeath;
    s->Health = 0;
    f.eng->Step();
    // A positive countdown at death is set to 0 first; the pay-out comes a frame later.
    if (countAtDeath > 0) {
      EXPECT_FLOAT_EQ(s->behaviorCount, 0);
      EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), coins);
      f.eng->Step();
    }
    EXPECT_EQ(s->behavior, "Dead");
    EXPECT_FLOAT_EQ(s->Food + s->Water + s->Fatigue, 0);
    EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), coins + 5);
    EXPECT_EQ(bar->deaths, 1);
    EXPECT_EQ(spawner->CurrentNumber, 2) << "one respawn request";
    f.Steps(50);
    EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), coins + 5) << "once per life";
    EXPECT_EQ(bar->deaths, 1);
    EXPECT_EQ(spawner->CurrentNumber, 2);
    // The flag works as a latch: it is true until the first death has been handled, and once false
    // it keeps later frames from paying and asking again.
    EXPECT_FALSE(s->IsFirstDead);
  }
}

TEST(Death, ThePlayersGameOverComesOncePerLife) {
  CreatureFixture f;
  CreatureSpec spec;
  spec.player = true;
  spec.ai = false;
  shared* s = f.Make(spec);
  f.hud->player = s;
  int coins = PlayerPrefsKey::GetGameCoins();
  s->Health = 0;
  f.Steps(30);
  EXPECT_EQ(f.hud->gameOvers, 1);
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), coins) << "the player's death pays nothing";
  // Reviving fills the four vitals to 100 each and sets IsFirstDead again; without that the second
  // death would pass without a game over.
  s->RevivalPlayer();
  EXPECT_EQ(s->behavior, "Player");
  EXPECT_TRUE(s->IsFirstDead);
  EXPECT_FLOAT_EQ(s->Health + s->Water + s->Food + s->Fatigue, 400);
  EXPECT_TRUE(s->anm->GetBool("Revival"));
  f.Steps(30);
  EXPECT_EQ(f.hud->gameOvers, 1);
  s->Health = 0;
  f.Steps(30);
  EXPECT_EQ(f.hud->gameOvers, 2) << "a second death after a revival is a second game over";
}

TEST(Removal, ADeadCreatureIsRemovedAThousandFramesAfterDeath) {
  CreatureFixture f;
  shared* s = f.Make({});
  // The record goes with its object, so after removal this Ref is what can still be asked.
  Ref<GameObject> go = s->gameObject();
  // The countdown loses 1 a frame from 0: it stands at -999 after 999 frames, and removal follows
  // within the next three.
  s->behaviorCount = 0;
  s->Health = 0;
  f.Steps(999);
  ASSERT_TRUE(go);
  EXPECT_TRUE(f.mgr->Contains(go.get()));
  EXPECT_FLOAT_EQ(s->behaviorCount, -999);
  f.Steps(3);
  EXPECT_FALSE(go) << "destroyed: it was not spawned";
  EXPECT_FALSE(f.mgr->Contains(go.get()));
}

// Out of view a body may go earlier, but only after it has been dead in view for long enough: 50
// frames keep it, 101 let it go.
TEST(Removal, OffScreenTheDeadGoOnceTheyCountedAHundredFramesSeen) {
  struct Case {
    int framesSeenDead;
    bool removed;
  } cases[] = {{0, false}, {50, false}, {101, true}};
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});  // at the origin, 31 from the camera: seen
    Ref<GameObject> go = s->gameObject();
    s->Health = 0;
    f.Steps(c.framesSeenDead);
    f.camera->transform()->SetPositionAndRotation({0, 10, -500}, Quaternion::Euler(0, 180, 0));
    f.Steps(3);
    EXPECT_EQ(!go, c.removed) << c.framesSeenDead;
    // A removed creature's record is freed with it, so only a kept one can be asked.
    if (go) EXPECT_FALSE(s->IsVisible) << "out of the camera's view";
  }
}

TEST(Removal, RealTimeScenesKeepSimulatingUnseenCreatures) {
  for (bool realtime : {false, true}) {
    CreatureFixture f;
    f.mgr->RealtimeGame = realtime;
    shared* s = f.Make({});
    f.camera->transform()->SetPositionAndRotation({0, 10, -500}, Quaternion::Euler(0, 180, 0));
    // These frames let the creature notice that it is unseen before the vitals and the counter are
    // set.
    f.Steps(2);
    s->Food = 0;
    s->Health = 50;
    // The next simulated frame would tick and, with no food, take Health below 50; an unchanged
    // Health shows a creature standing still in time.
    s->loop = 100;
    f.Steps(2);
    EXPECT_FALSE(s->IsVisible);
    EXPECT_EQ(s->IsActive, realtime);
    EXPECT_EQ(s->anm->cullingMode,
              realtime ? AnimatorCullingMode::CullUpdateTransforms : AnimatorCullingMode::CullCompletely);
    EXPECT_EQ(s->Health < 50, realtime) << "the vital tick runs only while simulated";
  }
}

// The bar shows Health / 100. Within 1 of full nothing happens, so 99.5 is neither shown nor
// clamped; 98.9 shows 0.989, and 150 and -5 are held to 100 and 0.
TEST(HealthBar, RefreshesOnlyMoreThanOneAwayFromFullAndClamps) {
  struct Case {
    float health;
    bool refreshed;
    float shown, after;
  } cases[] = {{99.5f, false, 0, 99.5f}, {98.9f, true, 0.989f, 98.9f}, {150, true, 1, 100}, {-5, true, 0, 0}};
  for (const Case& c : cases) {
    CreatureFixture f;
    shared* s = f.Make({});
    auto* bar = s->gameObject()->AddComponent<RecordingBar>();
    s->FollowBlood = bar;
    s->Health = c.health;
    s->SetBlood();
    ASSERT_EQ(bar->progress.size(), c.refreshed ? 1u : 0u) << c.health;
    if (c.refreshed) EXPECT_NEAR(bar->progress[0], c.shown, 1e-5f);
    EXPECT_FLOAT_EQ(s->Health, c.after);
  }
  // The player's bar is the HUD's business.
  CreatureFixture f;
  CreatureSpec spec;
  spec.player = true;
  shared* s = f.Make(spec);
  auto* bar = s->gameObject()->AddComponent<RecordingBar>();
  s->FollowBlood = bar;
  s->Health = 150;
  // For the player the call skips the clamp too, so 150 stays.
  s->SetBlood();
  EXPECT_TRUE(bar->progress.empty());
  EXPECT_FLOAT_EQ(s->Health, 150);
}

TEST(SetAI, SwitchingItOffDropsThePlan) {
  CreatureFixture f;
  shared* s = f.Make({});
  // The creature serves as its own target and contact, as the test only asks whether the
  // references are cleared.
  s->objectTGT = s->gameObject();
  s->objectCOL = s->gameObject();
  s->vectorTGT = {1, 2, 3};
  s->behaviorCount = 77;
  // Passing true leaves the goal alone; the clearing belongs to turning the AI off.
  s->SetAI(true);
  EXPECT_EQ(s->vectorTGT, Vector3(1, 2, 3));
  s->SetAI(false);
  EXPECT_FALSE(s->AI);
  EXPECT_FALSE(s->objectTGT);
  EXPECT_FALSE(s->objectCOL);
  EXPECT_EQ(s->vectorTGT, Vector3::zero());
  EXPECT_FLOAT_EQ(s->behaviorCount, 0);
}

}  // namespace
}  // namespace creaturetest
