// A bot player of the drawing puzzle: from the mini-game menu it opens the puzzle, picks
// a mode and the first level, and clears the first five levels of each mode by pressing,
// moving and releasing the pointer along each level's stored solution, as a finger would,
// then taps play (single mode) and NEXT. It plays at a wide and at a 4:3 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/minigames_physicsball/PhysicsBallLevels.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "tools/dino/DinoOptions.h"
#include "tools/dino/GameRunner.h"

namespace {

struct Screen {
  int w, h;
  // Where the level camera shows a world point (origin bottom-left, as the script counts).
  std::string At(engine::Vector2 p) const {
    const float aspect = static_cast<float>(w) / h;
    const float size = std::max(5.0f, 6.9f / aspect);
    const float ppu = (h / 2.0f) / size;
    std::ostringstream s;
    s << std::lround(w / 2.0f + p.x * ppu) << " " << std::lround(h / 2.0f + p.y * ppu);
    return s.str();
  }
};

// The script lines of a finger drawing the strokes: a move every 0.12 units, a frame each.
std::string DrawScript(const std::vector<physicsball::Stroke>& strokes, const Screen& screen) {
  std::string out;
  for (const auto& path : strokes) {
    out += "press " + screen.At(path.front()) + "\nframes 1\n";
    for (size_t i = 1; i < path.size(); ++i) {
      const int n = std::max(1, static_cast<int>(std::ceil((path[i] - path[i - 1]).magnitude() / 0.12f)));
      for (int k = 1; k <= n; ++k) {
        const float t = static_cast<float>(k) / n;
        out += "move " + screen.At(path[i - 1] * (1 - t) + path[i] * t) + "\nframes 1\n";
      }
    }
    out += "release " + screen.At(path.back()) + "\nframes 1\n";
  }
  return out;
}

std::string ModeScript(int mode, const Screen& screen) {
  auto e = engine::MakeHeadlessEngine();  // the level tables log through an engine
  const auto levels = physicsball::ModeLevels(mode);
  std::string s =
      "expect-scene SmallGames\n"
      "tap-ui VizezoRiruHome\nwait 2\nexpect-scene VizezoRiruHome\n"
      "tap-ui playBtn\nwait 0.5\n";
  s += mode == 0 ? "tap-ui singleBallBtn\n" : "tap-ui multiBallBtn\n";
  s += "wait 0.5\ntap-ui Level1\nframes 12\n";
  for (int n = 1; n <= 5; ++n) {
    s += "expect-scene VizezoRiruLevel\n";
    s += DrawScript(levels[n - 1].solution, screen);
    if (mode == 0) s += "tap-ui playButton\n";
    s += "wait 8\nexpect-pref Level" + std::to_string(mode) + std::to_string(n + 1) + " 1\n";
    s += "tap-ui nextButton\nframes 12\n";
  }
  s += "expect-pref CurrentLevel 6\ntap-ui Back\nwait 2\nexpect-scene VizezoRiruHome\n";
  return s;
}

TEST(PuzzleBot, ClearsTheFirstFiveLevelsOfEachModeFromTheMenu) {
  for (const Screen screen : {Screen{1280, 720}, Screen{1024, 768}}) {
    for (int mode = 0; mode < 2; ++mode) {
      const auto dir = std::filesystem::temp_directory_path() /
                       ("dino-puzzle-bot-" + std::to_string(::getpid()) + "-" + std::to_string(mode));
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      const auto script = dir / "bot.txt";
      std::ofstream(script) << ModeScript(mode, screen);
      const std::string size = std::to_string(screen.w) + "x" + std::to_string(screen.h);
      std::vector<std::string> args{"--headless", "--scene", "SmallGames", "--ads", "nofill", "--size", size,
                                    "--data-dir", dir.string(), "--script", script.string()};
      std::vector<const char*> argv{"dino"};
      for (auto& a : args) argv.push_back(a.c_str());
      std::string error;
      auto options = ParseDinoOptions(static_cast<int>(argv.size()), argv.data(), &error);
      ASSERT_TRUE(options) << error;
      std::ostringstream out, err;
      EXPECT_EQ(RunGame(*options, out, err), 0) << size << " mode " << mode << ": " << err.str();
      std::filesystem::remove_all(dir);
    }
  }
}

}  // namespace
