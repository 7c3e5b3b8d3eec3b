// Every control a player needs is wholly on the screen and uncovered (by another
// control, an open panel's card or a banner), at the screen shapes the game runs on, with
// and without advertisement fill. The scripts reach each scene and panel through taps,
// as a player does.
#include <algorithm>
#include <string>

#include "engine/platform/PngCodec.h"
#include "tests/e2e/PlayerRun.h"

namespace e2e {
namespace {

struct Shape {
  const char* size;
  const char* ads;
};

class LayoutTest : public PlayerTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(LayoutTest, TheTalkingSceneAndItsPanels) {
  PlayerRun r = Play(Stored("layout-talking.txt"), {"--size", GetParam().size, "--ads", GetParam().ads});
  EXPECT_TRUE(r.ok()) << r.err;
}

TEST_P(LayoutTest, TheMiniGameMenuAndEachGame) {
  PlayerRun r = Play(Stored("layout-minigames.txt"),
                     {"--scene", "OutDoor", "--size", GetParam().size, "--ads", GetParam().ads});
  EXPECT_TRUE(r.ok()) << r.err;
}

// Left alone the dinosaur wanders, plays its small actions and eats; tapped, it reacts.
// Sampled through two minutes of that, it stays large, wholly on the screen and behind
// none of the controls (read from the interface as it is laid out, so a new arrangement
// of the buttons is checked as it stands). The raptor is long and low: on a 4:3 screen
// its length, not its height, fills the free stretch.
std::string FramingScript(const std::string& share) {
  std::string script = "wait 8\nexpect-framed " + share + "\n";
  for (int sample = 0; sample < 30; ++sample) {
    script += "wait 4\n";
    if (sample % 6 == 2) script += "tap-object Head\nwait 0.6\n";
    if (sample % 6 == 5) script += "tap-object LeftFeet\nwait 0.6\n";
    script += "expect-framed " + share + "\n";
  }
  return script;
}

TEST_P(LayoutTest, TheTalkingDinosaurStaysFramed) {
  struct Species {
    const char* name;
    const char* share;  // of the screen's height at least
  };
  for (Species s : {Species{"tyrannosaurus", "0.3"}, Species{"raptor", "0.25"}}) {
    SCOPED_TRACE(s.name);
    PlayerRun r = Play(Script(FramingScript(s.share)), {"--scene", "OutDoor", "--talking-species", s.name, "--size",
                                                         GetParam().size, "--ads", GetParam().ads});
    EXPECT_TRUE(r.ok()) << r.err;
  }
}

// The middle, in pixels from the left, of the cream title text in the upper part of a
// loading screen's picture (the bar and the paw badge sit lower down); -1 without one.
double TitleMiddle(const engine::PixelImage& picture) {
  int left = picture.width, right = -1;
  for (int y = 0; y < picture.height * 6 / 10; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = &picture.rgba[static_cast<size_t>(y) * picture.RowBytes() + static_cast<size_t>(x) * 4];
      if (p[0] > 225 && p[1] > 215 && p[2] > 170 && p[2] < 235) left = std::min(left, x), right = std::max(right, x);
    }
  return right < 0 ? -1 : (left + right) / 2.0;
}

// The loading screens to the island and back home, reached from the talking scene's
// island button and the island's home button: their titles stand in the middle of the
// screen (the advertisement area beside them shows no advertisement).
TEST_P(LayoutTest, TheIslandLoadingTitlesAreCentred) {
  const std::string to = (dir / "to.png").string(), back = (dir / "back.png").string();
  PlayerRun r = Play(Script("wait 8\n"
                            "close-any-ad\n"
                            "wait 1\n"
                            "tap-ui GoMoveModel\n"
                            "frames 3\n"
                            "expect-scene LoadingScene\n"
                            "screenshot " + to + "\n"
                            "wait 10\n"
                            "expect-scene WalkSceneIsland\n"
                            "tap-ui GoHome\n"
                            "frames 3\n"
                            "expect-scene LoadingSceneBack\n"
                            "screenshot " + back + "\n"),
                     {"--scene", "OutDoor", "--size", GetParam().size, "--ads", GetParam().ads});
  ASSERT_TRUE(r.ok()) << r.err;
  for (const std::string& shot : {to, back}) {
    SCOPED_TRACE(shot);
    std::string error;
    auto picture = engine::PngCodec().DecodeFile(shot, &error);
    ASSERT_TRUE(picture) << error;
    const double middle = TitleMiddle(*picture);
    ASSERT_GE(middle, 0) << "no title found";
    EXPECT_NEAR(middle, picture->width / 2.0, picture->width * 0.02);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(Shape{"800x480", "fill"}, Shape{"800x480", "nofill"},
                                           Shape{"1280x720", "fill"}, Shape{"1280x720", "nofill"},
                                           Shape{"1920x1080", "fill"}, Shape{"1920x1080", "nofill"},
                                           Shape{"2340x1080", "fill"}, Shape{"2340x1080", "nofill"},
                                           Shape{"1024x768", "fill"}, Shape{"1024x768", "nofill"}),
                         [](const auto& info) { return std::string(info.param.size) + "_" + info.param.ads; });

}  // namespace
}  // namespace e2e
