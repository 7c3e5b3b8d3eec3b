// What a player meets, played through input only: taps, keys and the back key.
#include "tests/e2e/PlayerRun.h"

namespace e2e {
namespace {

using PlayerInput = PlayerTest;

// From the talking scene through the mini-game menu into the falling game; a finger's
// tap on a falling dinosaur bubbles it (the game reads the pointer, which a touch is).
TEST_F(PlayerInput, ATouchBubblesAFallingDinosaur) {
  PlayerRun r = Play(Script("wait 1\n"
                            "tap-ui SmallGames\n"
                            "wait 1\n"
                            "close-any-ad\n"
                            "wait 3\n"
                            "expect-scene SmallGames\n"
                            "tap-ui ZarozOrov\n"
                            "wait 3\n"
                            "expect-scene ZarozOrov\n"
                            "tap-ui Play\n"
                            "wait 5\n"
                            "tap-object Player\n"
                            "frames 2\n"
                            "expect-active Bubble\n"),
                     {"--scene", "OutDoor", "--seed", "3"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// The colouring book entered from the menu has its albums and pictures, on every visit.
TEST_F(PlayerInput, TheColouringBookFromTheMenuHasItsPictures) {
  std::string visit =
      "tap-ui PaintSelectAlbum\n"
      "wait 3\n"
      "expect-scene PaintSelectAlbum\n"
      "tap-ui Album1\n"
      "wait 2\n"
      "expect-scene PaintAlbum\n"
      "tap-ui Shape1\n"
      "wait 3\n"
      "expect-scene PaintGame\n"
      "tap-ui BackButton\n"
      "wait 2\n"
      "tap-ui BackButton\n"
      "wait 2\n"
      "expect-scene PaintSelectAlbum\n"
      "tap-ui BackButton\n"
      "wait 1\n"
      "close-any-ad\n"
      "wait 3\n"
      "expect-scene SmallGames\n";
  PlayerRun r = Play(Script("wait 1\n" + visit + visit), {"--scene", "SmallGames"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// Opening the time panel shows the time it is; only a press of a time button changes it.
TEST_F(PlayerInput, OpeningTheTimePanelPressesNothing) {
  PlayerRun r = Play(Script("wait 1.5\n"
                            "tap-ui ShowTime\n"
                            "wait 0.5\n"
                            "expect-active Panel_Time\n"
                            "expect-no-event \"Click:ChangeTimeClick:0\"\n"
                            "tap-ui Hide\n"
                            "tap-ui ShowTime\n"
                            "wait 0.5\n"
                            "expect-no-event \"Click:ChangeTimeClick:0\"\n"
                            "tap-ui TimeToggleNight\n"
                            "expect-event \"Click:ChangeTimeClick:3\"\n"),
                     {"--scene", "OutDoor"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// The back key closes what is on top and nothing beneath it.
TEST_F(PlayerInput, BackClosesTheTopmostThingFirst) {
  PlayerRun r = Play(Script("# the first-run advertisement: back closes it as a phone's does\n"
                            "wait 8\n"
                            "expect-ad\n"
                            "key back\n"
                            "expect-no-ad\n"
                            "wait 4\n"
                            "expect-scene OutDoor\n"
                            "expect-inactive ExitPanel\n"
                            "tap-ui Share\n"
                            "expect-active ShareDialog\n"
                            "key back\n"
                            "expect-inactive ShareDialog\n"
                            "expect-inactive ExitPanel\n"
                            "tap-ui ShowWeather\n"
                            "key back\n"
                            "expect-inactive Panel_Weather\n"
                            "expect-active MainPanel\n"
                            "expect-inactive ExitPanel\n"
                            "tap-ui ShowTime\n"
                            "key back\n"
                            "expect-inactive Panel_Time\n"
                            "expect-inactive ExitPanel\n"
                            "key back\n"
                            "expect-active ExitPanel\n"
                            "key back\n"
                            "expect-inactive ExitPanel\n"));
  EXPECT_TRUE(r.ok()) << r.err;
}

// In the falling game: back closes the rules, pauses a game in play, resumes a paused
// one, and leaves from the title.
TEST_F(PlayerInput, BackInTheFallingGame) {
  PlayerRun r = Play(Script("wait 1\n"
                            "tap-ui ZarozOrov\n"
                            "wait 3\n"
                            "expect-scene ZarozOrov\n"
                            "tap-ui HowToPlay\n"
                            "expect-active _UI_How_to_Play\n"
                            "key back\n"
                            "expect-inactive _UI_How_to_Play\n"
                            "expect-active _UI_Start\n"
                            "tap-ui Play\n"
                            "wait 1\n"
                            "key back\n"
                            "close-any-ad\n"
                            "frames 3\n"
                            "expect-active _UI_Pause\n"
                            "key back\n"
                            "expect-inactive _UI_Pause\n"
                            "tap-ui Pause\n"
                            "close-any-ad\n"
                            "frames 3\n"
                            "tap-ui Quit\n"
                            "close-any-ad\n"
                            "wait 3\n"
                            "expect-scene SmallGames\n"
                            "tap-ui ZarozOrov\n"
                            "wait 3\n"
                            "key back\n"
                            "close-any-ad\n"
                            "wait 3\n"
                            "expect-scene SmallGames\n"),
                     {"--scene", "SmallGames"});
  EXPECT_TRUE(r.ok()) << r.err;
}

}  // namespace
}  // namespace e2e
