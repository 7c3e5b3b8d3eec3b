// The island's springs, in the real walk scene and the creature viewer: where the water
// spawner opens them, a thirsty wild dinosaur walking to one and drinking, a spring
// drunk dry by the player making way for two new ones, and the viewer's tap marker.
#include <algorithm>

#include "IslandFixture.h"
#include "content/creature/DrinkingWater.h"
#include "creature/RandomWater.h"
#include "creature/TestSpawn.h"
#include "creature/manager.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "island/DrinkingPool.h"

namespace {

using islandtest::IslandFixture;
using namespace engine;

float Ground(const Vector3& p) {
  Terrain* t = GameObject::Find("DINOISLAND")->GetComponent<Terrain>();
  return t->SampleHeight(p) + t->GetPosition().y;
}

island::DrinkingPool* PoolWater(GameObject* pool) {
  Transform* water = pool ? pool->transform()->Find("Reach") : nullptr;
  return water ? water->gameObject()->GetComponent<island::DrinkingPool>() : nullptr;
}

// Index of a spring's place among the spawner's candidates, -1 when it is none of them.
int PlaceOf(const RandomWater& w, GameObject* pool) {
  for (size_t i = 0; i < w.RandomPoint.size(); ++i)
    if ((pool->transform()->position() - w.RandomPoint[i]).sqrMagnitude() < 1e-4f) return static_cast<int>(i);
  return -1;
}

TEST(DrinkingWater, TheIslandOpensTwoSpringsAtFreeCandidatePlacesOnDryLand) {
  IslandFixture f;
  RandomWater* w = RandomWater::Instance.get();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->RandomPoint.size(), w->HaveWater.size());
  EXPECT_GE(w->RandomPoint.size(), 6u);
  // Some places lie by the sea (marked), most inland.
  EXPECT_TRUE(std::count(w->HaveWater.begin(), w->HaveWater.end(), true) > 0);
  EXPECT_TRUE(std::count(w->HaveWater.begin(), w->HaveWater.end(), false) >= 3);
  const float sea = GameObject::Find("water")->transform()->position().y;
  for (const Vector3& p : w->RandomPoint) {
    EXPECT_NEAR(p.y - Ground(p), creature_content::kPoolSurface, 0.05f);
    EXPECT_GT(p.y, sea + 0.6f);
  }
  ASSERT_EQ(w->Waters.size(), 2u);
  EXPECT_NE(PlaceOf(*w, w->Waters[0]), PlaceOf(*w, w->Waters[1])) << "two springs, two places";
  for (const Ref<GameObject>& pool : w->Waters) {
    int i = PlaceOf(*w, pool);
    ASSERT_GE(i, 0);
    EXPECT_FALSE(w->HaveWater[i]);
    island::DrinkingPool* water = PoolWater(pool);
    ASSERT_NE(water, nullptr);
    GameObject* surface = pool->transform()->Find("water")->gameObject();
    EXPECT_EQ(surface->layer(), 4);
    EXPECT_TRUE(surface->GetComponent<Collider>()->isTrigger());
    EXPECT_EQ(water->drinks, island::DrinkingPool::kDrinks);
  }
  // The marker of the viewer never sits on the player's island.
  for (GameObject* go : f.eng->objects()) EXPECT_EQ(go->GetComponent<TestSpawn>(), nullptr) << go->name();
  EXPECT_EQ(f.Errors(), "");
}

TEST(DrinkingWater, AThirstyWildDinosaurWalksToASpringAndDrinksThere) {
  IslandFixture f;
  RandomWater* w = RandomWater::Instance.get();
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(w->Waters.empty());
  GameObject* pool = w->Waters[0];
  island::DrinkingPool* water = PoolWater(pool);
  ::manager* m = Camera::main()->GetComponent<::manager>();
  shared* s = nullptr;
  for (const auto& r : m->creaturesList)
    if (shared* c = RecordOf(r.get()); c && c->AI && !c->IsPlayer && c->regime == "Herbivorous" && !c->CanSwim)
      if (!s || c->withersSize > s->withersSize) s = c;
  ASSERT_NE(s, nullptr);
  // It starts 8 m off, on the side where the ground stays level with the spring (the
  // search looks for water about its own height).
  const Vector3 spring = pool->transform()->position();
  Vector3 at;
  for (int k = 0; k < 8; ++k) {
    Vector3 p = spring + Quaternion::Euler(0, k * 45.0f, 0) * Vector3{0, 0, 8};
    p.y = Ground(p);
    if (k == 0 || std::fabs(p.y - spring.y) < std::fabs(at.y - spring.y)) at = p;
  }
  s->transform()->SetPosition(at);
  s->Water = 0;
  s->Food = s->Fatigue = s->Health = 100;
  // The island thinks only for dinosaurs the camera sees; this one is looked at
  // wherever it goes. Its own search for water, as its AI runs it when thirst wins the
  // coin, finds the spring before the sea.
  m->RealtimeGame = true;
  f.Frames(2);
  ASSERT_TRUE(s->FindWater());
  s->behaviorCount = 5000;
  Vector3 aim = s->vectorTGT - pool->transform()->position();
  EXPECT_LT((Vector3{aim.x, 0, aim.z}).magnitude(), creature_content::kPoolRadius);
  bool drankHere = false;
  for (int i = 0; i < 240 * 60 && s->Water < 99; ++i) {
    f.eng->Step();
    Vector3 d = s->transform()->position() - pool->transform()->position();
    // Its body stands at the edge, its head over the water.
    drankHere = drankHere || (s->behavior == "Drink" && Vector3{d.x, 0, d.z}.magnitude() < creature_content::kPoolRadius + 2);
  }
  EXPECT_GE(s->Water, 99) << "now " << s->behavior << " at " << s->transform()->position().x;
  EXPECT_TRUE(drankHere);
  EXPECT_EQ(water->drinks, island::DrinkingPool::kDrinks - 1);
  EXPECT_EQ(f.Errors(), "");
}

TEST(DrinkingWater, ASpringThePlayerDrinksDryMakesWayForTwoNewOnes) {
  IslandFixture f;
  RandomWater* w = RandomWater::Instance.get();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->Waters.size(), 2u);
  ASSERT_NE(f.player, nullptr);
  Ref<GameObject> pool = w->Waters[0];
  Ref<GameObject> other = w->Waters[1];
  const int driedPlace = PlaceOf(*w, pool);
  island::DrinkingPool* water = PoolWater(pool);
  shared* me = f.player->shared;
  Vector3 at = pool->transform()->position();
  at.y = Ground(at);
  f.player->transform()->SetPosition(at);
  f.Frames(30);
  ASSERT_TRUE(me->IsOnWater) << "waterY " << me->waterY << " feet " << me->transform()->position().y << " at "
                             << (me->transform()->position() - at).magnitude();
  // Four drinks on the eat button, the surface smaller after each.
  float width = water->surface->localScale().x;
  for (int drink = 1; drink <= island::DrinkingPool::kDrinks; ++drink) {
    me->Water = 20;
    f.Run("hold-button Action2\nwait 1\nrelease-button\nwait 0.5");
    EXPECT_GT(me->Water, 20) << "drink " << drink;
    if (drink < island::DrinkingPool::kDrinks) {
      ASSERT_TRUE(pool) << "dry after " << drink;
      EXPECT_EQ(water->drinks, island::DrinkingPool::kDrinks - drink);
      EXPECT_LT(water->surface->localScale().x, width);
      width = water->surface->localScale().x;
    }
  }
  f.Frames(2);
  EXPECT_FALSE(pool) << "the dry spring is gone";
  EXPECT_FALSE(me->IsOnWater) << "and its water with it: waterY " << me->waterY;
  ASSERT_EQ(w->Waters.size(), 3u);
  EXPECT_TRUE(std::any_of(w->Waters.begin(), w->Waters.end(), [&](const Ref<GameObject>& g) { return g == other; }));
  std::vector<int> places;
  for (const Ref<GameObject>& g : w->Waters) {
    int i = PlaceOf(*w, g);
    ASSERT_GE(i, 0);
    EXPECT_FALSE(w->HaveWater[i]);
    EXPECT_NE(i, driedPlace) << "no new spring where the old one dried up";
    places.push_back(i);
  }
  std::sort(places.begin(), places.end());
  EXPECT_EQ(std::unique(places.begin(), places.end()), places.end()) << "each spring at its own place";
  EXPECT_EQ(f.Errors(), "");
}

TEST(DrinkingWater, FromTheTalkingSceneIntoASpringAndDrinkingItDry) {
  IslandFixture f("rapMove", 1280, 720, "OutDoor");
  f.RunSession("drink_at_a_spring.txt");
  EXPECT_EQ(f.Errors(), "");
}

TEST(DrinkingWater, TheViewersTapDropsItsCubeAtTheTopOfTheView) {
  IslandFixture f("rapMove", 1280, 720, "CreatureTestIsland");
  f.Frames(30);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // The marker uses the camera as the last frame left it; the camera moves on after.
  Vector3 p = cam->transform()->position(), r = cam->transform()->right(), u = cam->transform()->up(),
          v = cam->transform()->forward();
  float h = std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad) * 50, wd = h * cam->aspect();
  Vector3 topLeft = p - r * wd + u * h + v * 50, topRight = p + r * wd + u * h + v * 50;
  Vector3 expected{(topLeft.x + topRight.x) / 2, topRight.y, (topLeft.z + topRight.z) / 2};
  Input::State().PointerDown(0, {640, 360});
  f.eng->Step();
  Input::State().PointerUp(0, {640, 360});
  f.eng->Step();
  std::vector<GameObject*> cubes;
  for (GameObject* go : f.eng->objects())
    if (go->name() == "Cube") cubes.push_back(go);
  ASSERT_EQ(cubes.size(), 1u);
  EXPECT_LT(Vector3::Distance(cubes[0]->transform()->position(), expected), 1e-3f);
  EXPECT_EQ(f.Errors(), "");
}

}  // namespace
