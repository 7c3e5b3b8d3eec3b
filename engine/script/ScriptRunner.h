#pragma once
// Plays a script against a running engine with the commands of a registry. The run stops
// at the first line that fails, and the outcome names the file, the line, the command and
// the kind of failure.
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/ScriptRegistry.h"

namespace engine {

struct ScriptOutcome {
  bool ok = true;
  bool quit = false;  // the script said quit
  int line = 0;       // the failing line
  ScriptFailure failure = ScriptFailure::None;
  std::string command;  // the failing line's command word
  std::string message;  // "script.txt:7: expect-scene OutDoor: the scene is Logo"
};

class ScriptRunner {
 public:
  using Outcome = ScriptOutcome;

  // The registry must outlive the runner.
  ScriptRunner(Engine& engine, const ScriptRegistry& registry) : engine_(engine), registry_(registry) {}

  ScriptOutcome RunFile(const std::string& path);
  ScriptOutcome RunText(std::string_view text, const std::string& name = "script");

  // Splits a line into words; double quotes group words, "#" outside quotes ends it.
  static bool Tokenize(std::string_view line, std::vector<std::string>& words, std::string* error);

 private:
  Engine& engine_;
  const ScriptRegistry& registry_;
};

}  // namespace engine
