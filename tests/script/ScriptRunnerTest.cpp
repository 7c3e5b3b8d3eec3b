// The headless script: commands, expectations and the messages a failing line gives.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/input/InputScript.h"
#include "engine/platform/PrefsScript.h"
#include "engine/script/ScriptRunner.h"
#include "engine/sdk/analytics/AnalyticsScript.h"
#include "engine/sdk/analytics/AnalyticsService.h"

using namespace engine;

// Short script texts are run against a headless engine, and the outcome is checked: success, line,
// kind of failure and message. The fixture registers two empty scenes, loads Logo and fills one
// registry from four sets of commands. Run makes a new runner per call, so what carries over
// between scripts in a test is held by the engine, such as its log, or by the registry. Some tests
// add a Behaviour that records input while the script itself advances the frames.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  // Scenes are registered before one is loaded by name. The command sets share one registry, which
  // throws on a repeated name, so a new command must not reuse a name from another set.
  void SetUp() override {
    eng = MakeHeadlessEngine();
    eng->scenes().Register("Logo", [](Engine&) {});
    eng->scenes().Register("OutDoor", [](Engine&) {});
    eng->scenes().LoadSceneImmediate("Logo");
    RegisterCoreScriptCommands(registry);
    RegisterInputScriptCommands(registry);
    RegisterPrefScriptCommands(registry);
    RegisterAnalyticsScriptCommands(registry);
  }
  // The text is run directly; play.txt is just the label that messages begin with, and no such
  // file is opened.
  ScriptOutcome Run(const std::string& text) {
    ScriptRunner runner(*eng, registry);
    return runner.RunText(text, "play.txt");
  }
  std::unique_ptr<Engine> eng;
  ScriptRegistry registry;
};

// The wait and the ten frames add up to about 5.667 unscaled seconds. The tolerance of 0.02 allows
// for one frame of 1/60 s, as a wait ends on a frame boundary. Scaled time stays at exactly 0.
TEST_F(ScriptRunnerTest, WaitCountsUnscaledSecondsSoItPassesWhilePaused) {
  Time::SetTimeScale(0);
  auto r = Run("wait 5.5   # advance\nframes 10\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_NEAR(eng->time().unscaledTime, 5.5 + 10 / 60.0, 0.02);
  EXPECT_EQ(eng->time().time, 0);
}

TEST_F(ScriptRunnerTest, PassingExpectationsAndPreferences) {
  eng->log().Write(LogLevel::Info, "Initialization completed!");
  auto r = Run(
      "expect-scene Logo\n"
      "expect-log \"Initialization completed!\"\n"
      "expect-no-log \"Initialization failed!\"\n"
      "set-pref GameCoins 50\n"
      "expect-pref GameCoins 50\n"
      "set-pref MixerName \"Robot Voice\"\n"
      "expect-pref MixerName \"Robot Voice\"\n"
      "set-pref CurrentVolume 2.5\n"
      "expect-pref CurrentVolume 2.5\n"
      "expect-pref bstscr absent\n"
      "expect-no-event Click:Exit\n"
      "clock 2025-08-21T10:00:00\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(PlayerPrefs::GetInt("GameCoins"), 50);
  EXPECT_EQ(Clock::Now().day, 21);
}

// Lines count from 1, blank and comment lines included, so the third line is named in the second
// case. Most messages repeat the line's words before the reason; an unknown command or an unclosed
// quote gives the reason straight after the line number.
TEST_F(ScriptRunnerTest, FailuresNameTheFileLineAndCommand) {
  using F = ScriptFailure;
  struct Case {
    std::string script;
    int line;
    F failure;
    std::string message;
  };
  std::vector<Case> cases{
      {"wait 1\nexpect-scene OutDoor\n", 2, F::ExpectationFailed, "play.txt:2: expect-scene OutDoor: the scene is Logo"},
      {"\n# comment\nexpect-pref GameCoins 7\n", 3, F::ExpectationFailed,
       "play.txt:3: expect-pref GameCoins 7: the key is absent"},
      {"jump 3\n", 1, F::UnknownCommand, "play.txt:1: unknown command 'jump'"},
      {"wait soon\n", 1, F::BadLine, "play.txt:1: wait soon: not a number of seconds >= 0: soon"},
      {"expect-log \"unclosed\n", 1, F::BadLine, "play.txt:1: a quoted text is not closed"},
      {"expect-event StartGame\n", 1, F::ExpectationFailed,
       "play.txt:1: expect-event StartGame: no such design event was sent"},
      {"clock tomorrow\n", 1, F::BadLine, "play.txt:1: clock tomorrow: not a local time like 2025-08-21T10:00:00: tomorrow"},
      {"frames\n", 1, F::BadLine, "play.txt:1: frames: expected: frames N"},
      {"swipe 1 2 3\n", 1, F::BadLine, "play.txt:1: swipe 1 2 3: expected: swipe X1 Y1 X2 Y2 [SECONDS]"},
      {"quit now\n", 1, F::BadLine, "play.txt:1: quit now: expected: quit"},
      {"release 5\n", 1, F::BadLine, "play.txt:1: release 5: expected: release [X Y]"},
      {"key sideways\n", 1, F::BadLine, "play.txt:1: key sideways: unknown key name sideways"},
  };
  for (auto& c : cases) {
    auto r = Run(c.script);
    EXPECT_FALSE(r.ok) << c.script;
    EXPECT_EQ(r.line, c.line) << c.script;
    EXPECT_EQ(r.failure, c.failure) << c.script;
    EXPECT_EQ(r.message, c.message);
  }
  ScriptRunner runner(*eng, registry);
  // A script that cannot be opened has no line to name, so the message starts with the path alone.
  auto missing = runner.RunFile("/no/such/play.txt");
  EXPECT_EQ(missing.failure, F::GameError);
  EXPECT_EQ(missing.message, "/no/such/play.txt: cannot open the script");
}

// No scene is called Nowhere, so the second line would fail if it ran; an ok outcome shows that it
// did not.
TEST_F(ScriptRunnerTest, QuitStopsBeforeTheRest) {
  auto r = Run("quit\nexpect-scene Nowhere\n");
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.quit);
}

// The tap advances the frames itself. Exactly two phases are recorded, so the press and the
// release fall in separate frames with no stationary frame between them.
TEST_F(ScriptRunnerTest, TapPressesAndReleasesFingerZero) {
  struct Watcher : Behaviour {
    std::vector<TouchPhase> phases;
    void Update() override {
      if (Input::touchCount() > 0) phases.push_back(Input::GetTouch(0).phase);
    }
  };
  auto* w = GameObject::Create("w")->AddComponent<Watcher>();
  auto r = Run("tap 640 360\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(w->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

// Expectations read the game's log: the runner's own echo of a line it ran never
// satisfies a later expectation.
TEST_F(ScriptRunnerTest, LogExpectationsIgnoreTheRunnersEcho) {
  auto r = Run("frames 1\nexpect-no-log \"frames 1\"\n");
  EXPECT_TRUE(r.ok) << r.message;
  // The echo of the first line contains the very text looked for, so this fails only because
  // echoes are skipped. Once the game writes the same text, a later run finds it, although it was
  // logged before that runner existed.
  r = Run("frames 2\nexpect-log \"frames 2\"\n");
  EXPECT_FALSE(r.ok);
  eng->log().Write(LogLevel::Info, "frames 2 of the game");
  r = Run("expect-log \"frames 2\"\n");
  EXPECT_TRUE(r.ok) << r.message;
}

// A pinch is two fingers moving apart or together about a point; a scroll turns the
// wheel of a mouse resting there.
TEST_F(ScriptRunnerTest, PinchAndScrollGestures) {
  struct Watcher : Behaviour {
    std::vector<float> spans;
    int most = 0;
    Vector2 wheel, wheelAt;
    void Update() override {
      most = std::max(most, Input::touchCount());
      if (Input::touchCount() == 2)
        spans.push_back((Input::GetTouch(0).position - Input::GetTouch(1).position).magnitude());
      // The wheel delta is back to zero in other frames, so recording just the non-zero ones keeps
      // the scroll from being overwritten.
      if (Input::mouseScrollDelta().sqrMagnitude() > 0) {
        wheel = Input::mouseScrollDelta();
        wheelAt = {Input::mousePosition().x, Input::mousePosition().y};
      }
    }
  };
  auto* w = GameObject::Create("w")->AddComponent<Watcher>();
  // The arguments are the centre, the first and last distance between the fingers, and the seconds
  // taken.
  auto r = Run("pinch 400 300 100 300 0.2\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(w->most, 2);
  ASSERT_GE(w->spans.size(), 3u);
  EXPECT_NEAR(w->spans.front(), 100, 0.5);
  EXPECT_NEAR(w->spans.back(), 300, 0.5);
  // Lifted fingers are still listed in their last frame, so one more Step is needed before the
  // count is 0.
  eng->Step();
  EXPECT_EQ(Input::touchCount(), 0) << "both fingers are lifted at the end";
  r = Run("scroll 120 80 0 -2\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(w->wheel, (Vector2{0, -2}));
  EXPECT_EQ(w->wheelAt, (Vector2{120, 80}));
  EXPECT_FALSE(Run("pinch 1 2 -3 4\n").ok);
}

TEST_F(ScriptRunnerTest, RegisteredCommandsRunWithTheirWordsAndTheirKindOfFailure) {
  std::vector<std::string> heard;
  // The handler holds heard by reference and stays in the fixture's registry, so roar must not be
  // run after this test body ends. Its args leave out the command's own name, and a quoted text
  // arrives as one word without its quotes.
  registry.Add({"roar", "LOUDNESS [LENGTH]", "a test command", ScriptArgs::Between(1, 2),
                [&](Engine&, const ScriptWords& args) {
                  heard = args;
                  return args[0] == "broken" ? ScriptResult::GameError("the throat is sore") : ScriptResult::Ok();
                }});
  auto r = Run("roar loud \"very long\"\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(heard, (std::vector<std::string>{"loud", "very long"}));
  EXPECT_TRUE(eng->log().Contains("script: roar loud very long"));

  // Emptied first, so that finding it still empty shows the handler was not called.
  heard.clear();
  r = Run("roar\n");  // the shape is checked before the handler runs
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(r.failure, ScriptFailure::BadLine);
  EXPECT_EQ(r.message, "play.txt:1: roar: expected: roar LOUDNESS [LENGTH]");

  r = Run("wait 0\nroar broken\n");
  EXPECT_EQ(r.failure, ScriptFailure::GameError);
  EXPECT_EQ(r.line, 2);
  EXPECT_EQ(r.command, "roar");
  EXPECT_EQ(r.message, "play.txt:2: roar broken: the throat is sore");
}

TEST_F(ScriptRunnerTest, ANameCanBeRegisteredOnlyOnceAndHelpListsEveryUsage) {
  ScriptCommand again{"wait", "SECONDS", "a second wait", ScriptArgs::Exactly(1),
                      [](Engine&, const ScriptWords&) { return ScriptResult::Ok(); }};
  EXPECT_THROW(registry.Add(again), std::logic_error);
  // The handler here is a working one, so the empty name is what gets refused; the next check
  // turns this round, with a good name and an empty handler.
  EXPECT_THROW(registry.Add({"", "", "", ScriptArgs::None(), again.handler}), std::logic_error);
  EXPECT_THROW(registry.Add({"nothing", "", "", ScriptArgs::None(), {}}), std::logic_error);

  const std::string help = registry.Help();
  std::istringstream lines(help);
  std::string line;
  size_t count = 0;
  while (std::getline(lines, line)) {
    // Stops before the index below runs past the commands if the help has more lines than there
    // are commands. The count after the loop catches the opposite case, too few lines.
    ASSERT_LT(count, registry.commands().size()) << help;
    const ScriptCommand& c = registry.commands()[count++];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The space after the usage makes sure the usage ends there.
    EXPECT_EQ(line.rfind("  " + c.Usage() + " ", 0), 0u) << line;
    EXPECT_NE(line.find(c.summary), std::string::npos) << line;
  }
  EXPECT_EQ(count, registry.commands().size());
}

