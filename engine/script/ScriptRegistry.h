#pragma once
// The headless script language: one command a line, '#' starts a comment, double quotes
// group words. Scripts are the game's end-to-end harness and its living documentation, so
// every command lives in one registry with its name, its argument shape, a usage line
// and a handler, and `dino --help-script` prints them from there.
//
// How a folder adds its commands
//   Write one function beside the code the commands drive (engine/audio/AudioScript.h,
//   ads/AdScriptCommands.h, content/talking/TalkingScriptCommands.h are examples):
//
//     void RegisterAudioScriptCommands(engine::ScriptRegistry& registry) {
//       registry.Add({"mic", "FILE.wav", "feed a WAV into the microphone from now",
//                     engine::ScriptArgs::Exactly(1),
//                     [](engine::Engine& engine, const engine::ScriptWords& args) {
//                       if (!Feed(engine, args[0])) return engine::ScriptResult::GameError("cannot read " + args[0]);
//                       return engine::ScriptResult::Ok();
//                     }});
//     }
//
//   then call it once from RegisterGameScriptCommands in tools/dino/GameWiring.cpp (tests
//   call the few they need). The runner checks the number of words against the shape
//   before the handler runs, so a handler only judges what the words mean. A handler
//   says how a line failed by the kind it returns: Expectation (a check did not hold),
//   BadArgs (the words do not fit the command), GameError (the game could not do it).
//   Names are unique: adding a name twice throws, so two folders cannot fight over one.
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// Why a script line failed. A run's outcome carries it so callers never read it back
// out of the message text.
enum class ScriptFailure {
  None,
  ExpectationFailed,  // an expect-... line did not hold
  BadLine,            // unreadable words: an open quote, a wrong count, a non-number
  UnknownCommand,     // no folder registered the command word
  GameError,          // the game could not do what the line asks (no microphone, no file)
};
const char* ToString(ScriptFailure failure);

struct ScriptResult {
  ScriptFailure failure = ScriptFailure::None;
  std::string message;  // why not, for the failing line
  bool stop = false;    // the script ends here with success (quit)

  bool ok() const { return failure == ScriptFailure::None; }
  static ScriptResult Ok() { return {}; }
  static ScriptResult Stop() { return {ScriptFailure::None, {}, true}; }
  static ScriptResult Expectation(std::string why) { return {ScriptFailure::ExpectationFailed, std::move(why)}; }
  static ScriptResult BadArgs(std::string why) { return {ScriptFailure::BadLine, std::move(why)}; }
  static ScriptResult GameError(std::string why) { return {ScriptFailure::GameError, std::move(why)}; }
  // Ok when the check held, else an expectation failure saying why not.
  static ScriptResult Check(bool held, std::string whyNot) { return held ? Ok() : Expectation(std::move(whyNot)); }
};

// The words after the command word, quotes removed.
using ScriptWords = std::vector<std::string>;
using ScriptHandler = std::function<ScriptResult(Engine&, const ScriptWords&)>;

// How many words a command takes after its name.
struct ScriptArgs {
  static constexpr int kUnbounded = std::numeric_limits<int>::max();
  int min = 0;
  int max = 0;
  static constexpr ScriptArgs None() { return {0, 0}; }
  static constexpr ScriptArgs Exactly(int n) { return {n, n}; }
  static constexpr ScriptArgs Between(int lo, int hi) { return {lo, hi}; }
  static constexpr ScriptArgs AtLeast(int n) { return {n, kUnbounded}; }
  bool Accepts(size_t count) const { return count >= static_cast<size_t>(min) && count <= static_cast<size_t>(max); }
};

struct ScriptCommand {
  std::string name;       // the command word: "swipe"
  std::string arguments;  // how its words read in the usage line: "X1 Y1 X2 Y2 [SECONDS]"
  std::string summary;    // one line for --help-script
  ScriptArgs shape;
  ScriptHandler handler;

  // "swipe X1 Y1 X2 Y2 [SECONDS]"
  std::string Usage() const { return arguments.empty() ? name : name + " " + arguments; }
};

class ScriptRegistry {
 public:
  // Throws std::logic_error for an empty name, a missing handler or a name already taken.
  void Add(ScriptCommand command);
  const ScriptCommand* Find(std::string_view name) const;
  // In the order they were added, which groups them by the folder that added them.
  const std::vector<ScriptCommand>& commands() const { return commands_; }
  // One line per command: its usage, then its summary.
  std::string Help() const;

 private:
  std::vector<ScriptCommand> commands_;
};

// The commands of the frame loop itself: wait, frames, expect-scene, expect-log,
// expect-no-log, clock, quit.
void RegisterCoreScriptCommands(ScriptRegistry& registry);

// Number words as scripts write them; false for anything else (trailing text, inf, nan).
bool ParseScriptNumber(const std::string& text, double& out);
bool ParseScriptInt(const std::string& text, int& out);

}  // namespace engine
