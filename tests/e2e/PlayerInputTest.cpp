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

}  // namespace
}  // namespace e2e
