// The island's population: spawning around the player from the pool while the count is
// low, the settings of each new creature, the schedule, returns to the pool, the water
// spawner and the view-corner test aid.
#include <gtest/gtest.h>

#include <set>

#include "creature/RandomDino.h"
#include "creature/RandomWater.h"
#include "creature/TestSpawn.h"
#include "engine/core/ObjectPool.h"
#include "engine/input/Input.h"
#include "tests/creature/CreatureFixture.h"

namespace creaturetest {
namespace {

// A template the spawner can use: a hand-built creature like the fixture's.
Prefab Template(CreatureFixture& f, const std::string& name) {
  // Builds the creature by hand in a set order: the species object first under the root, the
  // withers bone as its first child, then the body. The record itself is added last, when tags,
  // bones, mesh, animator and rigid body are in place.
  return Prefab{name, [&f, name](GameObject& root) {
                  CreatureSpec spec;
                  root.SetTag("Creature");
                  GameObject* sp = GameObject::Create(spec.specie, root.transform());
                  sp->SetTag(spec.diet);
                  GameObject::Create("root", sp->transform())->transform()->SetLocalPosition({0, 1, 0});
                  GameObject* body = GameObject::Create("body", sp->transform());
                  body->transform()->SetLocalPosition({0, 1, 0});
                  body->AddComponent<MeshFilter>(Mesh::CreateBox(spec.bodySize));
                  body->AddComponent<SkinnedMeshRenderer>();
                  root.AddComponent<Animator>()->SetController(MakeController(spec));
                  root.AddComponent<Rigidbody>()->SetIsKinematic(true);
                  root.AddComponent<shared>();
                  (void)f;
                }};
}

// Adds to the creature fixture what the spawner needs: wide land, a player at the origin and two
// templates to choose from. The constructor ends with one frame, so the spawner has its fields
// filled before it first runs.
struct SpawnFixture {
  CreatureFixture f;
  RandomDino* spawner = nullptr;
  explicit SpawnFixture(uint32_t seed = 11) : f(seed) {
    // Land everywhere within reach of the spawn square.
    GameObject* land = GameObject::Create("BigLand");
    land->SetLayer(f.landLayer);
    land->transform()->SetPosition({0, -1, 0});
    // One unit thick around y -1, so its top lies at -0.5; the height check further down expects
    // that or 0.
    land->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
    GameObject* player = GameObject::Create("Player");
    f.eng->BeginConstruction();
    spawner = GameObject::Create("RandomDino")->AddComponent<RandomDino>();
    spawner->Dinos = {Template(f, "DinoA"), Template(f, "DinoB")};
    spawner->PlayerTrans = player->transform();
    f.eng->EndConstruction();
    f.eng->Step();
  }
  // Walks the manager's list, so creatures back in the pool are not counted. Null records and
  // creatures that were not spawned are passed over.
  std::vector<shared*> Spawned() {
    std::vector<shared*> out;
    for (auto& r : f.mgr->creaturesList)
      if (shared* s = RecordOf(r.get()); s && s->IsSpawned) out.push_back(s);
    return out;
  }
};

// Each allowed call adds two. The border is inclusive: 6 becomes 8, while 7 stays as it is, with
// LowerNumber left at its default.
TEST(Spawning, OnlyWhileTheCountIsAtOrBelowTheLowerNumber) {
  struct Case {
    int current;
    int after;
  } cases[] = {{7, 7}, {6, 8}, {0, 2}};
  for (const Case& c : cases) {
    SpawnFixture sf;
    sf.spawner->CurrentNumber = c.current;
    sf.spawner->RespawnRange();
    EXPECT_EQ(sf.spawner->CurrentNumber, c.after) << c.current;
    EXPECT_EQ(static_cast<int>(sf.Spawned().size()), c.after - c.current);
  }
}

TEST(Spawning, NewCreaturesAreComputerDrivenWithWholeVitalsAndHalfSizes) {
  SpawnFixture sf;
  std::set<float> scales;
  for (int round = 0; round < 40; ++round) {
    // The count is put back to 0 each round, otherwise the calls would be refused once it passed
    // the lower number. Forty rounds of two give the 80 creatures below.
    sf.spawner->CurrentNumber = 0;
    sf.spawner->RespawnRange();
  }
  sf.f.eng->Step();
  auto spawned = sf.Spawned();
  ASSERT_EQ(spawned.size(), 80u);
  for (shared* s : spawned) {
    EXPECT_TRUE(s->AI);
    EXPECT_TRUE(s->IsFirstDead);
    for (float v : {s->Health, s->Fatigue, s->Food, s->Water}) {
      EXPECT_GE(v, 25);
      EXPECT_LE(v, 99);
      EXPECT_EQ(v, std::floor(v));
    }
    float sc = s->transform()->localScale().x;
    EXPECT_GE(sc, 0.4f - 1e-6f);
    EXPECT_LE(sc, 0.6f + 1e-6f);
    scales.insert(sc);
    Vector3 p = s->transform()->position();
    EXPECT_LE(std::fabs(p.x), 400);
    EXPECT_LE(std::fabs(p.z), 400);
    EXPECT_TRUE(std::fabs(p.y) < 5e-3f || std::fabs(p.y + 0.5f) < 5e-3f) << "on the land: " << p.y;
  }
  EXPECT_GT(scales.size(), 60u) << "sizes spread, not a few fixed ones";
}

TEST(Spawning, TheFirstCallComesAfterTwentySecondsThenEveryThirty) {
  SpawnFixture sf;
  sf.spawner->CurrentNumber = 0;
  sf.spawner->LowerNumber = 100;
  // Each call runs on from where the last one stopped: the readings fall at 19.5, 20.5, 49.5 and
  // 51 seconds, just around the spawns at 20 and 50.
  auto countAt = [&](float seconds) {
    sf.f.eng->RunSeconds(seconds);
    return sf.spawner->CurrentNumber;
  };
  EXPECT_EQ(countAt(19.5f), 0);
  EXPECT_EQ(countAt(1), 2);
  EXPECT_EQ(countAt(29), 2);
  EXPECT_EQ(countAt(1.5f), 4);
}

TEST(Spawning, ADeadSpawnedCreatureGoesBackToThePoolAndComesBackAlive) {
  SpawnFixture sf;
  sf.spawner->CurrentNumber = 6;
  sf.spawner->RespawnRange();
  sf.f.eng->Step();
  ASSERT_EQ(sf.spawner->CurrentNumber, 8);
  shared* s = sf.Spawned()[0];
  GameObject* go = s->gameObject();
  s->IsDead = true;  // the death animation has played
  // Putting the countdown at -999 skips the long wait after death; the two frames below take it
  // over the limit.
  s->behaviorCount = -999;
  s->Health = 0;
  sf.f.Steps(2);
  // Unlike a creature that was not spawned, this one is only deactivated, so s and go stay valid
  // for the checks after it returns.
  EXPECT_FALSE(go->activeSelf()) << "back in the pool";
  EXPECT_FALSE(sf.f.mgr->Contains(go));
  EXPECT_EQ(sf.spawner->CurrentNumber, 7);
  // Brought out again it is a living creature, not a carcass with an old plan.
  for (int i = 0; i < 6 && go->activeSelf() == false; ++i) {
    // A call need not bring back this very object, so up to six are made until it is active again.
    // Each needs a count low enough to be let through.
    sf.spawner->CurrentNumber = 0;
    sf.spawner->RespawnRange();
  }
  ASSERT_TRUE(go->activeSelf());
  EXPECT_FALSE(s->IsDead);
  EXPECT_GT(s->Health, 0);
  EXPECT_EQ(s->behavior, "");
  EXPECT_EQ(s->vectorTGT, Vector3::zero());
  EXPECT_TRUE(sf.f.mgr->Contains(go));
}

TEST(Spawning, TheCountNeverFallsBelowZero) {
  SpawnFixture sf;
  sf.spawner->CurrentNumber = 0;
  sf.spawner->DespawnCall2(nullptr);
  EXPECT_EQ(sf.spawner->CurrentNumber, 0);
}

TEST(Spawning, NothingSpawnsOnTheSea) {
  CreatureFixture f;
  GameObject* sea = GameObject::Create("water");
  // The box is on layer 4 instead of the land layer, so points over it give no place to spawn. A
  // count of 0 alone would allow two.
  sea->SetLayer(4);
  sea->transform()->SetPosition({0, -1, 0});
  sea->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
  auto* spawner = GameObject::Create("RandomDino")->AddComponent<RandomDino>();
  spawner->Dinos = {Template(f, "DinoA")};
  f.eng->Step();
  spawner->CurrentNumber = 0;
  spawner->RespawnRange();
  EXPECT_EQ(spawner->CurrentNumber, 0);
}

TEST(WaterSpawner, PlacesTwoAndRefillsWhenOneOrNoneRemain) {
  CreatureFixture f;
  f.eng->BeginConstruction();
  auto* w = GameObject::Create("RandomWater")->AddComponent<RandomWater>();
  w->WaterTemplate = Prefab{"Drink", [](GameObject&) {}};
  w->RandomPoint = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}};
  // Marked points are passed over, so only the third is open. With a single open place, both
  // waters land on it rather than one being left out.
  w->HaveWater = {true, true, false};
  f.eng->EndConstruction();
  f.eng->Step();
  ASSERT_EQ(w->Waters.size(), 2u);
  for (auto& water : w->Waters) {
    EXPECT_EQ(water->transform()->position(), Vector3(3, 0, 3)) << "the one unmarked point";
    EXPECT_EQ(water->transform()->parent(), w->transform());
  }
  // A stranger is not destroyed, but with two left nothing is refilled.
  GameObject* stranger = GameObject::Create("Stranger");
  Ref<GameObject> keep = stranger;
  w->DestroyCall(stranger);
  f.eng->Step();
  EXPECT_TRUE(keep);
  EXPECT_EQ(w->Waters.size(), 2u);
  // Using one up leaves one: two more come.
  Ref<GameObject> used = w->Waters[0];
  w->DestroyCall(w->Waters[0]);
  f.eng->Step();
  EXPECT_FALSE(used);
  EXPECT_EQ(w->Waters.size(), 3u);
}

TEST(WaterSpawner, WithOneOrNoneLeftEvenAStrangerRefills) {
  CreatureFixture f;
  auto* w = GameObject::Create("RandomWater")->AddComponent<RandomWater>();
  w->WaterTemplate = Prefab{"Drink", [](GameObject&) {}};
  w->RandomPoint = {{1, 0, 1}};
  f.eng->Step();
  ASSERT_EQ(w->Waters.size(), 2u);
  for (auto& water : w->Waters) Destroy(water.get());
  // The list is emptied as well, so the call finds no waters left and opens two, though the
  // stranger was never one of them.
  w->Waters.clear();
  GameObject* stranger = GameObject::Create("Stranger");
  w->DestroyCall(stranger);
  EXPECT_EQ(w->Waters.size(), 2u);
  for (auto& water : w->Waters) EXPECT_EQ(water->transform()->position(), Vector3(1, 0, 1));
}

TEST(WaterSpawner, NeverOpensOneWhereOneStandsOrHasJustDriedUp) {
  CreatureFixture f;
  auto* w = GameObject::Create("RandomWater")->AddComponent<RandomWater>();
  w->WaterTemplate = Prefab{"Drink", [](GameObject&) {}};
  // Enough free places for the survivor, the dried one and two new ones.
  w->RandomPoint = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 5}};
  w->HaveWater = {false, false, false, true, false};
  f.eng->Step();
  ASSERT_EQ(w->Waters.size(), 2u);
  auto place = [&](GameObject* water) { return water->transform()->position(); };
  EXPECT_NE(place(w->Waters[0]), place(w->Waters[1]));
  for (int round = 0; round < 20; ++round) {
    // Dry springs up until the last one makes two come: never on the place that has
    // just dried up, the survivor's or the marked one.
    Vector3 dried;
    // The first round starts with two waters and needs one pass: 2 - 1 = 1, then two more make 3.
    // Later rounds start with three and need two passes, as 3 - 1 = 2 opens nothing.
    do {
      // Read before the call, since the water is gone afterwards. The loop's last pass leaves the
      // place that dried up just before the refill.
      dried = place(w->Waters[0]);
      w->DestroyCall(w->Waters[0]);
      f.eng->Step();
    } while (w->Waters.size() != 3);
    std::vector<Vector3> at;
    for (auto& water : w->Waters) at.push_back(place(water));
    // Index 0 is the survivor; 1 and 2 are the new ones. Four unmarked places minus the survivor's
    // and the dried one leave exactly two, so both must be used.
    EXPECT_NE(at[1], dried) << "round " << round;
    EXPECT_NE(at[2], dried) << "round " << round;
    EXPECT_NE(at[0], at[1]);
    EXPECT_NE(at[0], at[2]);
    EXPECT_NE(at[1], at[2]);
    for (const Vector3& p : at) EXPECT_NE(p, Vector3(4, 0, 4)) << "the marked place";
  }
}

TEST(TestSpawn, ATapDropsACubeAtTheMiddleOfTheViewsTopEdge) {
  CreatureFixture f;
  f.camera->transform()->SetPositionAndRotation({0, 10, -30}, Quaternion::Euler(20, 30, 0));
  auto* t = GameObject::Create("TestSpawn")->AddComponent<TestSpawn>();
  t->_Camera = f.camera;
  t->SpwanDistance = 50;
  f.eng->Step();
  // The tap is spread over two frames: one sees the press, the next the release.
  Input::State().PointerDown(0, {100, 100});
  f.eng->Step();
  Input::State().PointerUp(0, {100, 100});
  f.eng->Step();
  // Corners by the view's height and width at that depth.
  Transform* c = f.camera->transform();
  float h = std::tan(f.camera->fieldOfView * 0.5f * Mathf::Deg2Rad) * 50;
  float w = h * f.camera->aspect();
  Vector3 c0 = c->position() - c->right() * w + c->up() * h + c->forward() * 50;
  Vector3 c1 = c->position() + c->right() * w + c->up() * h + c->forward() * 50;
  // The two corners share their height, as the camera has no roll, so c1.y serves for the middle.
  // The tap's own position plays no part.
  Vector3 expected{(c0.x + c1.x) / 2, c1.y, (c0.z + c1.z) / 2};
  int cubes = 0;
  for (GameObject* go : f.eng->objects()) {
    if (go->name() != "Cube") continue;
    ++cubes;
    EXPECT_LT(Vector3::Distance(go->transform()->position(), expected), 1e-3f);
  }
  EXPECT_EQ(cubes, 1);
}

}  // namespace
}  // namespace creaturetest
