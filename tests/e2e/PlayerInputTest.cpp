// What a player meets, played through input only: taps, keys and the back key.
#include <cstdlib>
#include <optional>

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

// A child taps the puzzle's sky before drawing: a tap makes no line and is no fault to
// log; the stroke that follows still becomes a line.
TEST_F(PlayerInput, APuzzleTapIsQuietAndAStrokeStillDraws) {
  PlayerRun r = Play(Script("wait 1\n"
                            "tap-ui VizezoRiruHome\n"
                            "wait 3\n"
                            "tap-ui playBtn\n"
                            "tap-ui singleBallBtn\n"
                            "tap-ui Level1\n"
                            "wait 3\n"
                            "expect-scene VizezoRiruLevel\n"
                            "tap 640 300\n"
                            "wait 0.5\n"
                            "tap 500 250\n"
                            "wait 0.5\n"
                            "expect-inactive Line\n"
                            "expect-no-log \"needs two points apart\"\n"
                            "swipe 450 250 750 250 0.4\n"
                            "wait 0.5\n"
                            "expect-active Line\n"
                            "expect-no-log \"needs two points apart\"\n"),
                     {"--scene", "SmallGames"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// From the mini-game menu to the first picture of the first album, as a child taps it.
constexpr const char* kOpenTheFirstPicture =
    "wait 1\n"
    "tap-ui PaintSelectAlbum\n"
    "wait 3\n"
    "tap-ui Album1\n"
    "wait 2\n"
    "tap-ui Shape1\n"
    "wait 3\n"
    "expect-scene PaintGame\n";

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

// In the colouring book's album list back asks before leaving; back again answers "No"
// and keeps the child in the book; back and "Yes" leave for the mini-game menu.
TEST_F(PlayerInput, BackAtTheColouringBooksQuestionClosesIt) {
  PlayerRun r = Play(Script("wait 1\n"
                            "tap-ui PaintSelectAlbum\n"
                            "wait 3\n"
                            "expect-scene PaintSelectAlbum\n"
                            "key back\n"
                            "frames 2\n"
                            "expect-active ExitConfirmDialog\n"
                            "key back\n"
                            "frames 2\n"
                            "expect-inactive ExitConfirmDialog\n"
                            "wait 2\n"
                            "expect-scene PaintSelectAlbum\n"
                            "tap-ui Album1\n"
                            "wait 2\n"
                            "expect-scene PaintAlbum\n"
                            "key back\n"
                            "wait 2\n"
                            "expect-scene PaintSelectAlbum\n"
                            "key back\n"
                            "frames 2\n"
                            "tap-ui YesButton\n"
                            "wait 1\n"
                            "close-any-ad\n"
                            "wait 3\n"
                            "expect-scene SmallGames\n"),
                     {"--scene", "SmallGames"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// While painting, back closes what is open over the picture before it leaves: the
// colour picker, then the Clear question (answered "No", the picture kept); with
// nothing open it goes back to the album as before.
TEST_F(PlayerInput, BackWhilePaintingClosesThePickerAndTheClearQuestionFirst) {
  PlayerRun r = Play(Script(std::string(kOpenTheFirstPicture) +
                            "tap-ui ColourPickerButton\n"
                            "frames 2\n"
                            "expect-active ColourPicker\n"
                            "key back\n"
                            "wait 2\n"
                            "expect-inactive ColourPicker\n"
                            "expect-scene PaintGame\n"
                            "tap-ui TrashButton\n"
                            "frames 2\n"
                            "expect-active TrashConfirmDialog\n"
                            "key back\n"
                            "wait 2\n"
                            "expect-inactive TrashConfirmDialog\n"
                            "expect-scene PaintGame\n"
                            "expect-log \"Trash Confirm Dialog : No button clicked\"\n"
                            "key back\n"
                            "wait 2\n"
                            "expect-scene PaintAlbum\n"),
                     {"--scene", "SmallGames"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// Seen from the front the talking dinosaur keeps its full rim of light; when a charge
// takes it away from the camera its back is drawn with a gentler one, not a milky film.
TEST_F(PlayerInput, TheDinosaursBackIsNotWashedOutByItsRim) {
  PlayerRun r = Play(Script("wait 8\n"
                            "close-any-ad\n"
                            "wait 4\n"
                            "expect-scene OutDoor\n"
                            "expect-rim > 0.4\n"
                            "tap-ui BigAction4\n"
                            "wait 3.6\n"
                            "expect-rim < 0.25\n"));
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

// The no-coins panel answers every press of Watch: the coins a watched video brought,
// or why none came.
TEST_F(PlayerInput, TheNoCoinsPanelSaysWhatHappened) {
  std::string open =
      "wait 1.5\n"
      "set-pref GameCoins 0\n"
      "tap-ui ShowDressPanel\n"
      "wait 1\n"
      "tap-ui SelectSkin1\n"
      "expect-active NoCoinPanel\n"
      "expect-text NoCoinPanel/Card/Title \"Not enough coins\"\n";
  PlayerRun watched = Play(Script(open +
                                  "tap-ui WatchAds\n"
                                  "watch-ad\n"
                                  "wait 1\n"
                                  "expect-pref GameCoins 100\n"
                                  "expect-text NoCoinPanel/Card/Title \"+100 coins!\"\n"
                                  "expect-text NoCoinPanel/Card/Offer \"You have 100 coins now.\"\n"
                                  "tap-ui Close\n"
                                  "tap-ui SelectSkin2\n"
                                  "expect-pref GameCoins 0\n"),
                           {"--scene", "OutDoor"});
  EXPECT_TRUE(watched.ok()) << watched.err;
  PlayerRun failed = Play(Script(open +
                                 "ads fail-show\n"
                                 "tap-ui WatchAds\n"
                                 "wait 1\n"
                                 "expect-no-ad\n"
                                 "expect-pref GameCoins 0\n"
                                 "expect-text NoCoinPanel/Card/Title \"No coins this time\"\n",
                                 "failed.txt"),
                          {"--scene", "OutDoor"});
  EXPECT_TRUE(failed.ok()) << failed.err;
}

// The talking scene, reached from the start, keeps the screen from sleeping.
TEST_F(PlayerInput, TheTalkingSceneKeepsTheScreenAwake) {
  PlayerRun r = Play(Script("wait 8\n"
                            "close-any-ad\n"
                            "wait 4\n"
                            "expect-scene OutDoor\n"
                            "expect-screen-awake\n"));
  EXPECT_TRUE(r.ok()) << r.err;
}

// A full-screen advertisement that comes up under a tapping finger does not take the
// taps of its first half second; a tap after that is the player's own.
TEST_F(PlayerInput, AFullScreenAdIgnoresTheTapsOfItsFirstHalfSecond) {
  PlayerRun r = Play(Script("wait 1.5\n"
                            "tap-ui SmallGames\n"
                            "expect-ad\n"
                            "tap 640 300\n"
                            "tap 640 300\n"
                            "frames 2\n"
                            "expect-no-log \"Interstitial ad recorded a click.\"\n"
                            "wait 1\n"
                            "tap 640 300\n"
                            "frames 2\n"
                            "expect-log \"Interstitial ad recorded a click.\"\n"),
                     {"--scene", "OutDoor"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// Going to the background pauses the game as the platform does: the colouring book
// saves its painting then, before the app may be killed.
TEST_F(PlayerInput, TheBackgroundPausesTheGame) {
  PlayerRun r = Play(Script(std::string(kOpenTheFirstPicture) +
                            "tap 630 320\n"
                            "wait 1\n"
                            "expect-pref Album0-Shape0-HistorySize absent\n"
                            "background\n"
                            "expect-pref Album0-Shape0-HistorySize 1\n"
                            "foreground\n"),
                     {"--scene", "SmallGames"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// A different action button takes over at once: "Eat" pressed while the dinosaur is out
// on its charge has it at the food heap eating within a few seconds, not after the run
// has come home; "Charge" pressed while it eats ends the meal at once.
TEST_F(PlayerInput, ADifferentActionButtonTakesOverAtOnce) {
  PlayerRun r = Play(Script("wait 8\n"
                            "tap-ui BigAction4\n"
                            "wait 3\n"
                            "tap-ui BigAction5\n"
                            "wait 5\n"
                            "expect-anim Action2_Drink true\n"
                            "tap-ui BigAction4\n"
                            "frames 2\n"
                            "expect-anim Action2_Drink false\n"),
                     {"--scene", "OutDoor"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// Every action button has its performance in the meadow: Roar sends a flock of birds up
// from behind the dinosaur, Stomp sets out three crates that it charges and smashes,
// Sleep has the camera fly in for a close look while little Zs float up, then back to
// the dinosaur framed as before.
TEST_F(PlayerInput, EveryActionButtonHasItsPerformance) {
  PlayerRun r = Play(Script("wait 8\n"
                            "expect-inactive Birds\n"
                            "tap-ui BigAction1\n"
                            "wait 0.5\n"
                            "expect-active Birds\n"
                            "wait 5\n"
                            "expect-inactive Birds\n"
                            "wait 3\n"
                            "expect-inactive Box\n"
                            "tap-ui BigAction2\n"
                            "wait 0.5\n"
                            "expect-active Box\n"
                            "expect-inactive BreakObj\n"
                            "wait 6\n"
                            "expect-active BreakObj\n"
                            "wait 14\n"
                            "expect-framed\n"
                            "tap-ui BigAction3\n"
                            "wait 4\n"
                            "expect-active SleepZs\n"
                            "wait 6\n"
                            "expect-inactive SleepZs\n"
                            "wait 1\n"
                            "expect-framed\n"),
                     {"--scene", "OutDoor"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// A dinosaur that cannot hear says why, once a run: a refused permission and a device
// without a microphone each bring a short notice (the refusal's log line stays), a tap
// puts it away, and a return to the meadow does not bring it back. With a microphone
// there is nothing to say.
TEST_F(PlayerInput, AMicrophoneThatCannotHearIsExplainedOnce) {
  struct Case {
    const char* option;
    const char* logLine;  // null: no notice at all
  };
  const Case cases[] = {
      {"--deny-microphone", "RECORD_AUDIO permission not granted."},
      {"--no-microphone", "no device found"},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option ? c.option : "with a microphone");
    std::string script =
        "wait 8\n"
        "close-any-ad\n"
        "wait 4\n"
        "expect-scene OutDoor\n"
        "wait 4\n";
    if (c.logLine) {
      script += std::string("expect-log \"") + c.logLine + "\"\n" +
                "expect-log \"the player was told so\"\n"
                "expect-active MicrophoneNotice\n"
                "expect-text MicrophoneNotice/Title \"I can't hear you!\"\n"
                "expect-reachable MicrophoneNotice\n"
                "tap-ui MicrophoneNotice\n"
                "expect-inactive MicrophoneNotice\n"
                "tap-ui SmallGames\n"
                "wait 1\n"
                "close-any-ad\n"
                "wait 3\n"
                "expect-scene SmallGames\n"
                "tap-ui Back\n"
                "wait 2\n"
                "close-any-ad\n"
                "wait 6\n"
                "expect-scene OutDoor\n"
                "wait 6\n";
    }
    script += "expect-inactive MicrophoneNotice\n";
    std::vector<std::string> extra;
    if (c.option) extra.push_back(c.option);
    PlayerRun r = Play(Script(script), extra);
    EXPECT_TRUE(r.ok()) << r.err;
  }
}

// The notice lies above the meadow's panels: a panel the player opens while it shows
// puts it away, so none of the panel's buttons is under it.
TEST_F(PlayerInput, TheMicrophoneNoticeGivesWayToAPanel) {
  PlayerRun r = Play(Script("wait 8\n"
                            "close-any-ad\n"
                            "wait 8\n"
                            "expect-active MicrophoneNotice\n"
                            "tap-ui ShowMoreApp\n"
                            "frames 2\n"
                            "expect-active MoreAppPanel\n"
                            "expect-inactive MicrophoneNotice\n"
                            "expect-reachable\n"
                            "tap-ui ClickMoreAppNumber0\n"
                            "expect-active DownLoadPane\n"),
                     {"--no-microphone"});
  EXPECT_TRUE(r.ok()) << r.err;
}

// The plain run command on a machine with no display: it plays headless, closes the
// first-run advertisement as a player would, stops by itself and says what it did.
TEST_F(PlayerInput, WithoutADisplayThePlainRunPlaysHeadlessAndEnds) {
  struct SavedEnv {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<SavedEnv> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    ::unsetenv(name);
  }
  PlayerRun r = RunDino({"--data-dir", dir.string()});
  for (auto& e : saved)
    if (e.value) ::setenv(e.name.c_str(), e.value->c_str(), 1);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("running headless instead"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("entered scene OutDoor"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("closed 1 advertisement as a player would"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace e2e
