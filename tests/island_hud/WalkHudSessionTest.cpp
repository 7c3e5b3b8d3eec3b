// The walk scene's game loop played as a player plays it, from the talking scene: the
// dinosaur faints, continues for coins after an advertisement, faints again with too
// few coins, continues with a rewarded video, and the player goes home.
#include "tests/island/IslandFixture.h"

namespace {

TEST(WalkHudSession, FaintContinueForCoinsFaintAgainWatchAVideoAndGoHome) {
  islandtest::IslandFixture f("rapMove", 1280, 720, "OutDoor");
  auto outcome = f.runner->RunFile(std::string(DINO_SOURCE_DIR) + "/tests/island_hud/game_over_and_continue.txt");
  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(f.Errors(), "");
}

TEST(WalkHudSession, EveryHudControlIsReachableAtEveryScreenShape) {
  for (auto [w, h] : {std::pair{800, 480}, {1280, 720}, {1920, 1080}, {2340, 1080}, {1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    islandtest::IslandFixture f("rapMove", w, h);
    f.Frames(10);
    for (const char* name : {"ShowMiniMap", "ShowWeather", "ShowTime", "GoHome"}) f.Run(std::string("expect-reachable ") + name);
    f.Run("expect-reachable");
  }
}

}  // namespace
