// The island's wild life as a whole, on the creature island: the thirsty find the shore
// and drink, a hungry hunter chases and strikes, and minutes of life leave nobody under
// the ground or standing stuck.
#include <gtest/gtest.h>

#include "content/creature/CreatureContent.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"

namespace creaturetest {
namespace {

using namespace engine;

struct IslandLife {
  std::unique_ptr<Engine> eng;
  manager* mgr = nullptr;
  IslandLife() {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 1280, 720});
    Random::InitState(3);
    creature_content::RegisterCreatureTestIsland(*eng);
    eng->scenes().LoadSceneImmediate("CreatureTestIsland");
    eng->Step();
    mgr = Camera::main()->GetComponent<manager>();
  }
  shared* First(const std::string& specie) {
    for (auto& r : mgr->creaturesList)
      if (shared* s = RecordOf(r.get()); s && s->specie == specie) return s;
    return nullptr;
  }
  template <class F>
  bool RunFor(float seconds, F done) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      eng->Step();
      if (done()) return true;
    }
    return false;
  }
};

TEST(IslandLife, TheThirstyWalkToTheShoreAndDrinkTheirFill) {
  IslandLife life;
  ASSERT_NE(life.mgr, nullptr);
  shared* s = life.First("Para");
  ASSERT_NE(s, nullptr);
  s->Water = 0;
  s->Food = s->Fatigue = s->Health = 100;
  bool drank = false;
  EXPECT_TRUE(life.RunFor(360, [&] {
    drank = drank || s->behavior == "Drink";
    return s->Water >= 99;
  })) << "water " << s->Water << ", now " << s->behavior;
  EXPECT_TRUE(drank);
  EXPECT_TRUE(s->IsOnWater || s->Water >= 99);
}

TEST(IslandLife, AHungryHunterChasesAndStrikes) {
  IslandLife life;
  shared* hunter = life.First("Carn");
  ASSERT_NE(hunter, nullptr);
  hunter->Food = 0;
  hunter->Health = 100;
  bool hunted = false, struck = false;
  life.RunFor(300, [&] {
    hunted = hunted || hunter->behavior == "ToHunt";
    struck = struck || (hunter->behavior == "Hunt" && hunter->IsAttacking);
    return struck;
  });
  EXPECT_TRUE(hunted);
  EXPECT_TRUE(struck);
}

TEST(IslandLife, MinutesOfLifeLeaveNobodyUnderTheGroundOrStuck) {
  IslandLife life;
  Terrain* t = life.mgr->terrain.get();
  ASSERT_NE(t, nullptr);
  // Kept by handle: a creature that dies and is removed meanwhile reads empty afterwards.
  std::vector<std::pair<Ref<GameObject>, Vector3>> start;
  for (auto& r : life.mgr->creaturesList)
    if (shared* s = RecordOf(r.get())) start.emplace_back(r, s->transform()->position());
  std::set<std::string> behaviours;
  life.RunFor(300, [&] {
    for (auto& r : life.mgr->creaturesList) {
      shared* s = RecordOf(r.get());
      if (!s || s->Health <= 0) continue;
      behaviours.insert(s->behavior);
      Vector3 p = s->transform()->position();
      float ground = t->SampleHeight(p) + t->GetPosition().y;
      // On a slope the body sits between its feet, up to a withers height below the
      // ground under its middle; more than that is sinking.
      EXPECT_GT(p.y, ground - std::max(1.0f, s->withersSize)) << s->gameObject()->name();
    }
    return false;
  });
  int moved = 0;
  for (auto& [r, p] : start) {
    GameObject* go = r.get();
    if (go && life.mgr->Contains(go) && Vector3::Distance(go->transform()->position(), p) > 3) ++moved;
  }
  EXPECT_GE(moved, static_cast<int>(start.size()) * 3 / 4) << "most of the island walked somewhere";
  for (const char* b : {"ToHerd", "ToPath"}) EXPECT_TRUE(behaviours.count(b)) << b;
}

}  // namespace
}  // namespace creaturetest
