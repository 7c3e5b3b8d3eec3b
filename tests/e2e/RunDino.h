#pragma once
// Runs the game in-process exactly as the `dino` command line would, and keeps what it
// printed, for the tests that play whole runs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/dino/DinoOptions.h"
#include "tools/dino/GameRunner.h"

namespace e2e {

struct RunResult {
  int code = 0;
  std::string out, err;
  bool ok() const { return code == 0; }
};

inline RunResult Dino(std::vector<std::string> args) {
  std::vector<const char*> argv{"dino"};
  for (auto& a : args) argv.push_back(a.c_str());
  std::string error;
  auto options = ParseDinoOptions(static_cast<int>(argv.size()), argv.data(), &error);
  EXPECT_TRUE(options) << error;
  if (!options) return {2, {}, error};
  std::ostringstream out, err;
  RunResult r;
  r.code = RunGame(*options, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace e2e
