#pragma once
// Plays a script of inputs and checks against a running engine: one command a line,
// '#' starts a comment. The run stops at the first failed expectation or bad line, and
// the result names the line and the command. Subsystems add their own commands
// (microphone, screenshots, taps on named buttons) through AddHandler.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

struct ScriptLineResult {
  bool handled = false;  // the handler knows this command
  bool ok = true;        // it ran and its expectation held
  std::string message;   // why not
};

class ScriptRunner {
 public:
  // Gets the command word and the rest of the line (trimmed); returns handled=false for
  // commands it does not know.
  using Handler = std::function<ScriptLineResult(engine::Engine&, const std::string& command,
                                                 const std::vector<std::string>& args)>;

  explicit ScriptRunner(engine::Engine& engine);
  void AddHandler(Handler handler) { handlers_.push_back(std::move(handler)); }
  // What an absent key reads as (the game's defaults), for expect-pref.
  void SetPrefDefaults(std::function<std::optional<std::string>(const std::string&)> defaults) {
    prefDefaults_ = std::move(defaults);
  }

  struct Outcome {
    bool ok = true;
    bool quit = false;     // the script said quit
    int line = 0;          // the failing line
    std::string message;   // "script.txt:7: expect-scene OutDoor: the scene is Logo"
  };
  Outcome RunFile(const std::string& path);
  Outcome RunText(std::string_view text, const std::string& name = "script");

  // Splits a line into words; double quotes group words, "#" outside quotes ends it.
  static bool Tokenize(std::string_view line, std::vector<std::string>& words, std::string* error);

 private:
  ScriptLineResult RunBuiltin(const std::string& command, const std::vector<std::string>& args, bool& quit);

  engine::Engine& engine_;
  std::vector<Handler> handlers_;
  std::function<std::optional<std::string>(const std::string&)> prefDefaults_;
};
