// Whole sessions the way a player has them: from the talking scene through the loading
// screen onto the island, a minute on the stick, and back home, with nothing going
// wrong on the way.
#include <functional>

#include "IslandFixture.h"

namespace {

using islandtest::IslandFixture;

// The fixture starts in "OutDoor" and looks up `player` there, before the script has moved on to
// the island, so this test leaves `f.player` alone and acts only through the session script. A
// failing step in the script is reported by RunSession itself.
TEST(IslandSession, TalkingSceneToTheIslandAMinuteOnTheStickAndBack) {
  IslandFixture f("rapMove", 1280, 720, "OutDoor");
  f.RunSession("walk_a_minute.txt");
  EXPECT_EQ(f.Errors(), "");
}

TEST(IslandSession, EverySpeciesWalksAndRunsOnTheStickAndKeys) {
  struct Case {
    const char* cls;
    const char* name;
  };
  // Each row pairs the controller class given to the fixture with the species name that
  // expect-player-species checks.
  const Case cases[] = {{"ankyMove", "ankylosaurus"},   {"compMove", "compsognathus"},
                        {"Allosaurus", "allosaurus"},    {"MicroraptorMove", "microraptor"},
                        {"paraMove", "parasaurolophus"}, {"rapMove", "raptor"},
                        {"carnMove", "carnotaurus"},     {"pachy2", "pachycephalosaurus"},
                        {"protoMove", "protoceratops"}};
  for (const Case& c : cases) {
    // A new engine for each species, so neither the scene nor the error log carries over from the
    // row before.
    IslandFixture f(c.cls);
    ASSERT_NE(f.player, nullptr) << c.cls;
    EXPECT_TRUE(f.player->IsReady()) << c.cls;
    // A light push (0.3) must give Walk and a full one (1) Run. The stick is let go before the up
    // key goes down, so the second Run comes from the key alone.
    f.Run(std::string("expect-player-species ") + c.name +
          "\nstick 0 0.3\nwait 2\nexpect-player-state Walk\nstick 0 1\nwait 2\nexpect-player-state Run\n"
          "stick-release\nkey-down up\nwait 2\nexpect-player-state Run\nkey-up up\nwait 1\nexpect-player-moved 3");
    EXPECT_EQ(f.Errors(), "") << c.cls;
  }
}

}  // namespace

namespace {

using namespace engine;

// Holds an on-screen button for `seconds` and reports whether `seen` held in any frame.
template <class Seen>
bool HoldAndWatch(IslandFixture& f, const char* button, float seconds, Seen seen) {
  f.Run(std::string("hold-button ") + button);
  bool any = false;
  // The fixture's engine steps at 1/60 s, so 1.5 seconds is 90 frames.
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    f.eng->Step();
    // Latches: a state that shows for a single frame still counts, and the button stays held for
    // the full time afterwards.
    any = any || seen();
  }
  // Time for the action to play out before the caller presses the next button on the same
  // dinosaur.
  f.Run("release-button\nwait 1.5");
  return any;
}

TEST(IslandSession, EverySpeciesAttacksRoarsSleepsAndJumpsOnItsButtons) {
  for (const island::PlayableSpecies& p : island::Playable()) {
    IslandFixture f(p.className);
    auto* c = f.player;
    ASSERT_NE(c, nullptr) << p.className;
    ::shared& s = *c->shared;
    // True when layer 0 is in one of the given states. Names are passed without the species
    // prefix; StateName turns them into the controller's own.
    auto plays = [&](std::initializer_list<const char*> states) {
      auto info = c->anm->GetCurrentAnimatorStateInfo(0);
      for (const char* st : states)
        if (info.IsName(c->StateName(st))) return true;
      return false;
    };
    EXPECT_TRUE(HoldAndWatch(f, "Action1", 2, [&] { return s.IsAttacking || s.HasSideAttack; })) << p.className;
    EXPECT_TRUE(HoldAndWatch(f, "Action5", 1.5f, [&] { return c->anm->GetInteger("Idle") == s.RoarAniID; }))
        << p.className;
    // Any of these resting states will do, as the states differ from species to species.
    EXPECT_TRUE(HoldAndWatch(f, "Action3", 6, [&] { return plays({"Sleep", "SitIdle", "ToSleep", "ToSleep1", "ToSit"}); }))
        << p.className;
    // Jumping is asked only of species whose table has the on-ground parameter.
    if (c->table().hasOnGroundParameter)
      EXPECT_TRUE(HoldAndWatch(f, "Action4", 1.5f, [&] { return s.IsJumping; })) << p.className;
    EXPECT_EQ(f.Errors(), "") << p.className;
  }
}

}  // namespace

#include "engine/camerarig/FreeLookCamera.h"
#include "engine/core/Transform.h"
#include "engine/terrain/Terrain.h"

namespace {

// The first point of the sea `depth` deep, going out from the start.
bool SeaPoint(float depth, Vector3& out, float& surface) {
  GameObject* water = GameObject::Find("water");
  GameObject* start = GameObject::Find("PlayerStart");
  auto* terrain = GameObject::Find("DINOISLAND") ? GameObject::Find("DINOISLAND")->GetComponent<Terrain>() : nullptr;
  if (!water || !start || !terrain) return false;
  surface = water->transform()->position().y;
  // Sixteen rays 22.5 degrees apart, each walked up to 300 one-unit steps. A ray is finished
  // before the next begins, so the result is the first hit in ray order, not necessarily the
  // nearest sea.
  for (int dir = 0; dir < 16; ++dir) {
    Vector3 p = start->transform()->position();
    Vector3 step = Quaternion::Euler(0, dir * 22.5f, 0) * Vector3::forward();
    for (int i = 0; i < 300; ++i) {
      p += step;
      // SampleHeight is relative to the terrain object, so its own height is added to compare with
      // the water's.
      float ground = terrain->SampleHeight(p) + terrain->GetPosition().y;
      // With the surface at 10 and a depth of 4, the ground must lie below 6. The point handed
      // back is on the surface, not on the sea bed.
      if (ground < surface - depth) {
        out = {p.x, surface, p.z};
        return true;
      }
    }
  }
  return false;
}

TEST(IslandSession, InTheSeaTheDinosaurFloatsAndDrinksOnTheEatButton) {
  IslandFixture f("rapMove");
  auto* c = f.player;
  ASSERT_NE(c, nullptr);
  Vector3 sea;
  float surface = 0;
  ASSERT_TRUE(SeaPoint(4, sea, surface));
  // Let down into the water at about the height it floats at.
  c->transform()->SetPosition(sea + Vector3{0, -1, 0});
  ASSERT_NE(c->freeLookCam, nullptr);
  c->freeLookCam->yAxis.value = 0;  // the low orbit, level with a swimmer's back
  f.Frames(180);
  ::shared& s = *c->shared;
  EXPECT_TRUE(s.IsOnWater) << "at " << c->transform()->position().y << ", surface " << surface;
  EXPECT_GT(s.waterY, -1000) << "the sea told the creature its surface";
  EXPECT_GT(c->freeLookCam->transform()->position().y, surface) << "the camera stays above the water";
  // Lowered so that a drink can show as a rise.
  s.Water = 40;
  // The button is still down while the behavior is checked; it is released only afterwards.
  f.Run("hold-button Action2\nwait 1");
  EXPECT_EQ(s.behavior, "Drink");
  EXPECT_GT(s.Water, 40);
  f.Run("release-button");
  EXPECT_EQ(f.Errors(), "");
}

}  // namespace

namespace {

// The desktop's keys do what the buttons do: J bites, Space jumps, L sleeps, R roars;
// the arrow keys steer.
TEST(IslandSession, TheKeyboardStandsInForTheButtons) {
  IslandFixture f("rapMove");
  auto* c = f.player;
  ASSERT_NE(c, nullptr);
  ::shared& s = *c->shared;
  struct Case {
    const char* key;
    float seconds;
    std::function<bool()> seen;
  };
  const Case cases[] = {
      {"j", 2, [&] { return s.IsAttacking; }},
      {"r", 1, [&] { return c->anm->GetInteger("Idle") == s.RoarAniID; }},
      {"space", 1.5f, [&] { return s.IsJumping; }},
      {"l", 4, [&] { return c->anm->GetCurrentAnimatorStateInfo(0).IsName("Rap|Sleep"); }},
  };
  // One dinosaur goes through all the keys in turn, so each is released and given time to settle
  // before the next.
  for (const Case& k : cases) {
    f.Run(std::string("key-down ") + k.key);
    bool any = false;
    for (int i = 0; i < static_cast<int>(k.seconds * 60); ++i) {
      f.eng->Step();
      any = any || k.seen();
    }
    EXPECT_TRUE(any) << k.key;
    f.Run(std::string("key-up ") + k.key + "\nwait 1.5");
  }
  // Left is up again before the up key goes down, so Run is reached on the up key alone.
  f.Run("key-down left\nwait 1\nkey-up left\nkey-down up\nwait 2\nexpect-player-state Run\nkey-up up");
  EXPECT_EQ(f.Errors(), "");
}

}  // namespace
