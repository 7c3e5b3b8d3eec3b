// Whole sessions the way a player has them: from the talking scene through the loading
// screen onto the island, a minute on the stick, and back home, with nothing going
// wrong on the way.
#include "IslandFixture.h"

namespace {

using islandtest::IslandFixture;

TEST(IslandSession, TalkingSceneToTheIslandAMinuteOnTheStickAndBack) {
  IslandFixture f("rapMove", 1280, 720, "OutDoor");
  auto outcome = f.runner->RunFile(std::string(DINO_SOURCE_DIR) + "/tests/island/walk_a_minute.txt");
  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(f.Errors(), "");
}

TEST(IslandSession, EverySpeciesWalksAndRunsOnTheStickAndKeys) {
  struct Case {
    const char* cls;
    const char* name;
  };
  const Case cases[] = {{"ankyMove", "ankylosaurus"},   {"compMove", "compsognathus"},
                        {"Allosaurus", "allosaurus"},    {"MicroraptorMove", "microraptor"},
                        {"paraMove", "parasaurolophus"}, {"rapMove", "raptor"},
                        {"carnMove", "carnotaurus"},     {"pachy2", "pachycephalosaurus"},
                        {"protoMove", "protoceratops"}};
  for (const Case& c : cases) {
    IslandFixture f(c.cls);
    ASSERT_NE(f.player, nullptr) << c.cls;
    EXPECT_TRUE(f.player->IsReady()) << c.cls;
    f.Run(std::string("expect-player-species ") + c.name +
          "\nstick 0 0.3\nwait 2\nexpect-player-state Walk\nstick 0 1\nwait 2\nexpect-player-state Run\n"
          "stick-release\nkey-down up\nwait 2\nexpect-player-state Run\nkey-up up\nwait 1\nexpect-player-moved 3");
    EXPECT_EQ(f.Errors(), "") << c.cls;
  }
}

}  // namespace
