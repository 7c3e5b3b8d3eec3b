// Plays the game from its first scene as `dino --headless` does: start screen, logo,
// start loading screen (with its once-a-day advertisement), the talking scene; and a
// second run that keeps what the first one stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/PngCodec.h"
#include "tests/e2e/RunDino.h"

namespace {

using e2e::Dino;
using e2e::RunResult;

// Each test gets its own data folder, named from the process id and the test name, so tests
// running side by side don't share preferences or logs. SetUp only clears the folder; Script
// creates it when a test needs a script on disk.
class StartChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("dino-e2e-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Each call overwrites the same play.txt, so a script must be written after the run using the
  // previous one has returned. The temporary stream closes at the end of its statement, so the
  // text is on disk before the game opens it.
  std::string Script(const std::string& text) {
    std::filesystem::create_directories(dir);
    auto path = dir / "play.txt";
    std::ofstream(path) << text;
    return path.string();
  }
  std::filesystem::path dir;
};

TEST_F(StartChainTest, TwelveHeadlessSecondsReachTheTalkingSceneAndTheSecondRunSkipsTheAdvertisement) {
  // The clock is fixed so that the next run, at 20:00 on the same date, falls eleven hours later
  // and inside the once-a-day limit.
  RunResult first = Dino({"--headless", "--seconds", "12", "--data-dir", dir.string(), "--clock", "2024-05-10T09:00:00"});
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find("entered scene OutDoor"), std::string::npos) << first.out;
  std::ifstream log(dir / "dino.log");
  std::stringstream logText;
  logText << log.rdbuf();
  EXPECT_NE(logText.str().find("Interstitial ad opening."), std::string::npos);
  EXPECT_NE(logText.str().find("Initialization completed!"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite"));
  EXPECT_TRUE(std::filesystem::exists(dir / "analytics.jsonl"));

  // Within a day: no advertisement, and the stored time is still the first run's.
  std::string script = Script(
      "wait 8\n"
      "expect-scene OutDoor\n"
      "expect-no-log \"Interstitial ad opening.\"\n"
      "expect-log \"Initialization completed!\"\n"
      "expect-event StartGame\n"
      "expect-pref GameCoins 200\n"
      "set-pref GameCoins 50\n");
  RunResult second = Dino({"--headless", "--data-dir", dir.string(), "--clock", "2024-05-10T20:00:00", "--script", script});
  EXPECT_EQ(second.code, 0) << second.err;
  // Reading 50 rather than the 200 seen earlier shows that the second run's change reached the
  // disk and that starting up doesn't reset it.
  RunResult third = Dino({"--headless", "--data-dir", dir.string(), "--script", Script("expect-pref GameCoins 50\n")});
  EXPECT_EQ(third.code, 0) << third.err;
}

TEST_F(StartChainTest, AFailingExpectationEndsTheRunWithTheLine) {
  // One second in, the game is still on the logo, so the second script line must fail. The number
  // after play.txt in the message is that script line.
  RunResult r = Dino({"--headless", "--data-dir", dir.string(), "--script", Script("wait 1\nexpect-scene OutDoor\n")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("play.txt:2: expect-scene OutDoor: the scene is Logo"), std::string::npos) << r.err;
  // A script that can't be understood ends with code 2, apart from the 1 of a failed expectation.
  RunResult bad = Dino({"--headless", "--data-dir", dir.string(), "--script", Script("dance\n")});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("play.txt:1: unknown command 'dance'"), std::string::npos) << bad.err;
}

TEST_F(StartChainTest, DeniedMicrophoneStillReachesTheTalkingScene) {
  // The refusal is printed to the error stream, yet the exit code stays 0: a denied permission
  // must not stop the scene chain.
  RunResult r = Dino({"--headless", "--deny-microphone", "--seconds", "12", "--data-dir", dir.string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("RECORD_AUDIO permission not granted."), std::string::npos);
  EXPECT_NE(r.out.find("entered scene OutDoor"), std::string::npos);
}

TEST_F(StartChainTest, UnknownStartSceneIsAClearError) {
  RunResult r = Dino({"--headless", "--scene", "Moon", "--data-dir", dir.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no scene named 'Moon'"), std::string::npos);
}

TEST_F(StartChainTest, AScreenshotMidLoadShowsThePartlyFilledBar) {
  std::string shot = (dir / "loading.png").string();
  // The moment must fall inside the start loading screen, so changing how long the earlier scenes
  // last means changing this wait too.
  std::string script = Script("wait 5.35\nexpect-scene LoadingStart\nscreenshot " + shot + "\n");
  RunResult r = Dino({"--headless", "--data-dir", dir.string(), "--script", script});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string error;
  auto picture = engine::PngCodec().DecodeFile(shot, &error);
  ASSERT_TRUE(picture) << error;
  // No size is passed, so this pins the default width. The columns scanned below, 200 to 1079, are
  // centred only on a picture 1280 wide.
  ASSERT_EQ(picture->width, 1280);
  // The bar runs along the bottom, its middle 112 pixels up (PNG rows count from the top): count the
  // leaf-green pixels across its width.
  int row = picture->height - 112, green = 0, span = 0;
  for (int x = 200; x < 1080; ++x) {
    const uint8_t* p = &picture->rgba[static_cast<size_t>(row) * picture->RowBytes() + static_cast<size_t>(x) * 4];
    ++span;
    if (p[1] > 120 && p[0] < 110 && p[2] < 110) ++green;
  }
  // 880 columns are sampled, so the limits below accept from 133 to 747 green ones, which leaves
  // room for small timing changes.
  double filled = static_cast<double>(green) / span;
  EXPECT_GT(filled, 0.15) << "the bar should have started filling";
  EXPECT_LT(filled, 0.85) << "the bar should not be full yet";
}

}  // namespace
