/*
 * Keeps the list of script commands and supplies the core ones, along with the strict number
 * parsing they share. Add refuses a malformed or duplicate command, Find looks one up by exact
 * name, and Help prints the list in the order of registration. Each core handler checks its words,
 * acts on the engine or the clock, and reports through a ScriptResult: bad arguments, a checked
 * expectation, success or a stop.
 */
#include "engine/script/ScriptRegistry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"

namespace engine {

const char* ToString(ScriptFailure failure) {
  switch (failure) {
    case ScriptFailure::None:
      return "none";
    case ScriptFailure::ExpectationFailed:
      return "expectation failed";
    case ScriptFailure::BadLine:
      return "bad line";
    case ScriptFailure::UnknownCommand:
      return "unknown command";
    case ScriptFailure::GameError:
      return "game error";
  }
  // Reached only by a value that none of the cases names.
  return "?";
}

// The whole text must be a finite number: "1.5x" fails because parsing stops at the x, and "inf",
// "nan" and "1e999" fail the finite test. Empty text needs its own test, since there the end
// pointer already sits on the terminator. `out` is written even when the result is false.
bool ParseScriptNumber(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(out);
}

// Stricter than the version for doubles: leading spaces and a plus sign are refused. A number too
// large for int fails and leaves `out` as it was, while "12x" fails after writing 12, so callers
// must look at the result first.
bool ParseScriptInt(const std::string& text, int& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

// All checks come before the push, so a throw leaves the list unchanged. Refusing duplicates
// matters because Find returns the first match and a second entry would never be reached.
void ScriptRegistry::Add(ScriptCommand command) {
  if (command.name.empty()) throw std::logic_error("a script command needs a name");
  if (!command.handler) throw std::logic_error("script command '" + command.name + "' has no handler");
  if (Find(command.name)) throw std::logic_error("script command '" + command.name + "' is registered twice");
  commands_.push_back(std::move(command));
}

const ScriptCommand* ScriptRegistry::Find(std::string_view name) const {
  auto it = std::find_if(commands_.begin(), commands_.end(), [&](const ScriptCommand& c) { return c.name == name; });
  return it == commands_.end() ? nullptr : &*it;
}

std::string ScriptRegistry::Help() const {
  size_t width = 0;
  for (auto& c : commands_) width = std::max(width, c.Usage().size());
  // Usages longer than the cap are still printed whole; their summary just starts further right.
  width = std::min<size_t>(width, 34);  // one long usage should not push every summary off the page
  std::string text;
  for (auto& c : commands_) {
    std::string usage = c.Usage();
    text += "  " + usage;
    // With width 20, a usage of 14 characters gets 6 spaces of padding and then the fixed 2. The
    // comparison guards the unsigned subtraction, which would wrap to a huge count for a usage
    // longer than the cap.
    if (!c.summary.empty())
      text += std::string(usage.size() < width ? width - usage.size() : 0, ' ') + "  " + c.summary;
    text += '\n';
  }
  return text;
}

void RegisterCoreScriptCommands(ScriptRegistry& registry) {
  // The handlers read args[0] without looking at the count, so they depend on the declared
  // ScriptArgs being enforced before they are called.
  registry.Add({"wait", "SECONDS", "advance the simulated clock (real seconds, so also while paused)",
                ScriptArgs::Exactly(1), [](Engine& engine, const ScriptWords& args) {
                  double s = 0;
                  // The parse comes first so that the sign test reads a parsed value; zero is
                  // accepted.
                  if (!ParseScriptNumber(args[0], s) || s < 0)
                    return ScriptResult::BadArgs("not a number of seconds >= 0: " + args[0]);
                  engine.RunSeconds(s);
                  return ScriptResult::Ok();
                }});
  registry.Add({"frames", "N", "run N frames", ScriptArgs::Exactly(1), [](Engine& engine, const ScriptWords& args) {
                  int n = 0;
                  // Whole numbers only: "2.5" is refused because parsing stops at the point.
                  if (!ParseScriptInt(args[0], n) || n < 0)
                    return ScriptResult::BadArgs("not a whole number of frames >= 0: " + args[0]);
                  engine.RunFrames(n);
                  return ScriptResult::Ok();
                }});
  registry.Add({"expect-scene", "NAME", "the active scene is NAME", ScriptArgs::Exactly(1),
                [](Engine& engine, const ScriptWords& args) {
                  // The name must match exactly, including case; an empty one is reported as
                  // "none" so that the failure message stays readable.
                  const std::string& active = engine.scenes().GetActiveScene().name;
                  return ScriptResult::Check(active == args[0],
                                             "the scene is " + (active.empty() ? std::string("none") : active));
                }});
  // The game's log only: the runner's echo of earlier lines would match their own words.
  registry.Add({"expect-log", "\"TEXT\"", "a line of the game's log so far contains TEXT", ScriptArgs::Exactly(1),
                [](Engine& engine, const ScriptWords& args) {
                  return ScriptResult::Check(engine.log().GameLogContains(args[0]), "no log line contains it");
                }});
  // Looks only at what has been logged when the command runs, so a line logged later does not make
  // it fail.
  registry.Add({"expect-no-log", "\"TEXT\"", "no line of the game's log so far contains TEXT", ScriptArgs::Exactly(1),
                [](Engine& engine, const ScriptWords& args) {
                  return ScriptResult::Check(!engine.log().GameLogContains(args[0]), "a log line contains it");
                }});
  registry.Add({"clock", "2025-08-21T10:00:00", "move the local clock", ScriptArgs::Exactly(1),
                [](Engine&, const ScriptWords& args) {
                  auto t = DateTime::Parse(args[0]);
                  // The parsed time is tested before it is dereferenced, so a bad time leaves the
                  // clock untouched.
                  if (!t) return ScriptResult::BadArgs("not a local time like 2025-08-21T10:00:00: " + args[0]);
                  Clock::Set(*t);
                  return ScriptResult::Ok();
                }});
  // Returns Stop rather than Ok, which is what sets an early end apart from an ordinary successful
  // command.
  registry.Add({"quit", "", "end the script here, successfully", ScriptArgs::None(),
                [](Engine&, const ScriptWords&) { return ScriptResult::Stop(); }});
}

}  // namespace engine
