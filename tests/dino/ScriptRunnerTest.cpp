// The headless script: commands, expectations and the messages a failing line gives.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/sdk/analytics/AnalyticsService.h"
#include "tools/dino/DinoOptions.h"
#include "tools/dino/ScriptRunner.h"

using namespace engine;

// Runs short scripts against a headless engine and checks both the outcome and what the script did
// to the engine. The fixture builds a new engine for each test, with two empty scenes, and starts
// in Logo. Run makes a new ScriptRunner each time but keeps the engine, so time, log and
// preferences carry over between runs within one test.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine();
    eng->scenes().Register("Logo", [](Engine&) {});
    eng->scenes().Register("OutDoor", [](Engine&) {});
    eng->scenes().LoadSceneImmediate("Logo");
  }
  // The name given here is what failure messages start with, as in "play.txt:2:".
  ScriptRunner::Outcome Run(const std::string& text) {
    ScriptRunner runner(*eng);
    return runner.RunText(text, "play.txt");
  }
  std::unique_ptr<Engine> eng;
};

TEST_F(ScriptRunnerTest, WaitCountsUnscaledSecondsSoItPassesWhilePaused) {
  Time::SetTimeScale(0);
  auto r = Run("wait 5.5   # advance\nframes 10\n");
  ASSERT_TRUE(r.ok) << r.message;
  // 5.5 seconds plus 10 frames at 60 a second is about 5.667; the tolerance of 0.02 leaves room
  // for a little over one frame (0.0167).
  EXPECT_NEAR(eng->time().unscaledTime, 5.5 + 10 / 60.0, 0.02);
  EXPECT_EQ(eng->time().time, 0);
}

TEST_F(ScriptRunnerTest, PassingExpectationsAndPreferences) {
  // Written before the runner exists, so expect-log must also find lines older than the script.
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
  // Read back through PlayerPrefs, to show that set-pref changed the game's own preferences as an
  // integer and not just a copy the script keeps.
  EXPECT_EQ(PlayerPrefs::GetInt("GameCoins"), 50);
  EXPECT_EQ(Clock::Now().day, 21);
}

TEST_F(ScriptRunnerTest, FailuresNameTheFileLineAndCommand) {
  struct Case {
    std::string script;
    int line;
    std::string message;
  };
  // Blank and comment lines count: in the second case the failing command is the third line of the
  // text. The messages are compared whole, so any change of wording in the runner has to be made
  // here too.
  std::vector<Case> cases{
      {"wait 1\nexpect-scene OutDoor\n", 2, "play.txt:2: expect-scene OutDoor: the scene is Logo"},
      {"\n# comment\nexpect-pref GameCoins 7\n", 3, "play.txt:3: expect-pref GameCoins 7: the key is absent"},
      {"jump 3\n", 1, "play.txt:1: unknown command 'jump'"},
      {"wait soon\n", 1, "play.txt:1: wait soon: not a number of seconds >= 0: soon"},
      {"expect-log \"unclosed\n", 1, "play.txt:1: a quoted text is not closed"},
      {"expect-event StartGame\n", 1, "play.txt:1: expect-event StartGame: no such design event was sent"},
      {"clock tomorrow\n", 1, "play.txt:1: clock tomorrow: not a local time like 2025-08-21T10:00:00: tomorrow"},
      {"frames\n", 1, "play.txt:1: frames: expected: frames N"},
  };
  for (auto& c : cases) {
    auto r = Run(c.script);
    EXPECT_FALSE(r.ok) << c.script;
    EXPECT_EQ(r.line, c.line) << c.script;
    EXPECT_EQ(r.message, c.message);
  }
}

// The second line would fail, as the scene is Logo; an ok outcome therefore proves it was not run.
TEST_F(ScriptRunnerTest, QuitStopsBeforeTheRest) {
  auto r = Run("quit\nexpect-scene Nowhere\n");
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.quit);
}

TEST_F(ScriptRunnerTest, TapPressesAndReleasesFingerZero) {
  struct Watcher : Behaviour {
    std::vector<TouchPhase> phases;
    void Update() override {
      if (Input::touchCount() > 0) phases.push_back(Input::GetTouch(0).phase);
    }
  };
  // The watcher has to exist before the script runs, because the tap plays out in frames that pass
  // inside RunText.
  auto* w = GameObject::Create("w")->AddComponent<Watcher>();
  auto r = Run("tap 640 360\n");
  ASSERT_TRUE(r.ok) << r.message;
  // Exact equality: one frame with the finger down, one with it lifted, and no touch seen in
  // another frame.
  EXPECT_EQ(w->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

TEST_F(ScriptRunnerTest, HandlersAddCommands) {
  ScriptRunner runner(*eng);
  int said = 0;
  runner.AddHandler([&](Engine&, const std::string& cmd, const std::vector<std::string>& args) -> ScriptLineResult {
    // An empty result tells the runner that this handler does not know the command.
    if (cmd != "roar") return {};
    said = static_cast<int>(args.size());
    return {true, true, {}};
  });
  EXPECT_TRUE(runner.RunText("roar loud long\n").ok);
  // The arguments come without the command word: "roar loud long" gives 2, not 3.
  EXPECT_EQ(said, 2);
}

TEST(DinoOptionsTest, ParsesTheDocumentedOptionsAndRejectsBadOnes) {
  // Both ways of giving a value are covered: "--seconds 12" as two arguments and "--frames=30" as
  // one.
  const char* good[] = {"dino", "--headless", "--seconds", "12", "--frames=30", "--scene", "OutDoor", "--seed", "7",
                        "--clock", "2025-08-20T10:00:00", "--size", "800x480", "--data-dir", "/tmp/d",
                        "--ads", "nofill", "--talking-species", "raptor"};
  std::string error;
  auto o = ParseDinoOptions(static_cast<int>(std::size(good)), good, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->seconds, 12);
  EXPECT_EQ(o->frames, 30);
  EXPECT_EQ(o->scene, "OutDoor");
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->ads, "nofill");
  EXPECT_EQ(o->talkingSpecies, "raptor");

  std::vector<std::vector<const char*>> bad{
      {"dino", "--seconds"}, {"dino", "--seconds", "-1"}, {"dino", "--clock", "noon"},
      {"dino", "--size", "10x10"}, {"dino", "--bogus"}, {"dino", "--seed", "x"}};
  for (auto& argv : bad) {
    // The same error string serves every case, so looking for this case's option also shows that
    // the text was replaced.
    EXPECT_FALSE(ParseDinoOptions(static_cast<int>(argv.size()), argv.data(), &error)) << argv[1];
    EXPECT_NE(error.find(argv[1]), std::string::npos) << error;
  }
}
