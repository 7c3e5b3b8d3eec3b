#pragma once
// Runs the game as `dino --headless` does, with a script of a player's input: the only
// way these tests touch the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/dino/DinoOptions.h"
#include "tools/dino/GameRunner.h"

namespace e2e {

struct PlayerRun {
  int code = 0;
  std::string out, err;
  bool ok() const { return code == 0; }
};

inline PlayerRun RunDino(std::vector<std::string> args) {
  std::vector<const char*> argv{"dino"};
  for (auto& a : args) argv.push_back(a.c_str());
  std::string error;
  auto options = ParseDinoOptions(static_cast<int>(argv.size()), argv.data(), &error);
  EXPECT_TRUE(options) << error;
  if (!options) return {2, {}, error};
  std::ostringstream out, err;
  PlayerRun r;
  r.code = RunGame(*options, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// A fresh data folder per test, and scripts written into it.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = std::filesystem::temp_directory_path() / ("dino-player-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Script(const std::string& text, const std::string& file = "play.txt") {
    auto path = dir / file;
    std::ofstream(path) << text;
    return path.string();
  }
  static std::string Stored(const std::string& name) {
    return std::string(DINO_SOURCE_DIR) + "/tests/e2e/scripts/" + name;
  }
  std::string Log() const {
    std::ifstream in(dir / "dino.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The player's run: headless, its own data folder, the given extra options.
  PlayerRun Play(const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", dir.string(), "--script", script};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunDino(args);
  }
  std::filesystem::path dir;
};

}  // namespace e2e
