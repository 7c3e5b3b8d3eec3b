#pragma once
// Runs the game as `dino --headless` does, with a script of a player's input: the only
// way these tests touch the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/RunDino.h"

namespace e2e {

using PlayerRun = RunResult;
inline PlayerRun RunDino(std::vector<std::string> args) { return Dino(std::move(args)); }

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
