/*
 * Turns script text into engine calls, one line at a time. RunFile loads the text and hands it to
 * RunText, which splits each line with Tokenize, tries RunBuiltin and then the added handlers, and
 * stops at the first line that fails. Input commands change the shared Input state and then step
 * the engine, so game time advances only as commands ask for it. Expectation commands read the
 * scene, log, analytics or preferences without stepping, so they see the state left by the lines
 * before them.
 */
#include "tools/dino/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/sdk/analytics/AnalyticsService.h"

namespace {

// Accepts the text only if all of it is one finite number. "1.5s" fails because parsing stops at
// the s, and "inf" and "nan" fail the finite check. An empty string needs its own test, since its
// end pointer also sits on the terminator. out is overwritten even on failure.
bool ToDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(out);
}

// The whole text must be consumed, so "3.5" and "12a" are rejected, as are a leading plus sign and
// a value too large for int. On failure out keeps its earlier value.
bool ToInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Both results set handled, so a known command that fails ends the run and is not offered to the
// handlers.
ScriptLineResult Ok() { return {true, true, {}}; }
ScriptLineResult Bad(std::string why) { return {true, false, std::move(why)}; }

std::string Join(const std::vector<std::string>& args) {
  std::string s;
  for (auto& a : args) {
    if (!s.empty()) s += ' ';
    s += a;
  }
  return s;
}

}  // namespace

ScriptRunner::ScriptRunner(engine::Engine& engine) : engine_(engine) {}

// Quotes and "#" are special only where a word starts: a#b stays one word. A pair of quotes with
// nothing between them gives an empty word, which still counts as an argument.
bool ScriptRunner::Tokenize(std::string_view line, std::vector<std::string>& words, std::string* error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // A backslash escapes only a quote or another backslash. Before any other character it is
        // kept as text, so "a\n" stays a, backslash, n.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[i + 1];
          i += 2;
          continue;
        }
        if (line[i] == '"') { closed = true; ++i; break; }
        word += line[i++];
      }
      if (!closed) {
        if (error) *error = "a quoted text is not closed";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

ScriptRunner::Outcome ScriptRunner::RunFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Outcome{false, false, 0, path + ": cannot open the script"};
  std::stringstream ss;
  ss << in.rdbuf();
  return RunText(ss.str(), path);
}

ScriptRunner::Outcome ScriptRunner::RunText(std::string_view text, const std::string& name) {
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank and comment lines are counted too, so the number in a message matches the file.
    ++lineNo;
    std::vector<std::string> words;
    std::string error;
    auto where = name + ":" + std::to_string(lineNo) + ": ";
    if (!Tokenize(line, words, &error)) return Outcome{false, false, lineNo, where + error};
    if (words.empty()) {
      if (end == text.size()) break;
      continue;
    }
    std::string command = words[0];
    std::vector<std::string> args(words.begin() + 1, words.end());
    bool quit = false;
    ScriptLineResult r = RunBuiltin(command, args, quit);
    // Handlers are asked in the order they were added, until one knows the command. Built-ins come
    // first, so a handler can't take over a built-in name.
    for (size_t h = 0; !r.handled && h < handlers_.size(); ++h) r = handlers_[h](engine_, command, args);
    std::string shown = args.empty() ? command : command + " " + Join(args);
    if (!r.handled) return Outcome{false, false, lineNo, where + "unknown command '" + command + "'"};
    if (!r.ok) return Outcome{false, false, lineNo, where + shown + ": " + r.message};
    // Logged only after the command has passed, so expect-log can't match the echo of its own
    // line.
    engine_.log().Write(engine::LogLevel::Info, "script: " + shown);
    if (quit) return Outcome{true, true, lineNo, {}};
    if (end == text.size()) break;
  }
  return Outcome{};
}

ScriptLineResult ScriptRunner::RunBuiltin(const std::string& command, const std::vector<std::string>& args,
                                          bool& quit) {
  using namespace engine;
  // Returns a failure when the word count is wrong and nullopt when it is right, so each caller
  // returns at once if it gets a value. Past that check args can be indexed up to n.
  auto needArgs = [&](size_t n, const char* usage) -> std::optional<ScriptLineResult> {
    if (args.size() != n) return Bad(std::string("expected: ") + usage);
    return std::nullopt;
  };
  if (command == "wait") {
    if (auto e = needArgs(1, "wait SECONDS")) return *e;
    double s = 0;
    if (!ToDouble(args[0], s) || s < 0) return Bad("not a number of seconds >= 0: " + args[0]);
    engine_.RunSeconds(s);
    return Ok();
  }
  if (command == "frames") {
    if (auto e = needArgs(1, "frames N")) return *e;
    int n = 0;
    if (!ToInt(args[0], n) || n < 0) return Bad("not a whole number of frames >= 0: " + args[0]);
    engine_.RunFrames(n);
    return Ok();
  }
  if (command == "expect-scene") {
    if (auto e = needArgs(1, "expect-scene NAME")) return *e;
    const std::string& active = engine_.scenes().GetActiveScene().name;
    if (active != args[0]) return Bad("the scene is " + (active.empty() ? std::string("none") : active));
    return Ok();
  }
  if (command == "expect-log" || command == "expect-no-log") {
    if (auto e = needArgs(1, "expect-log \"TEXT\"")) return *e;
    bool seen = engine_.log().Contains(args[0]);
    if (command == "expect-log" && !seen) return Bad("no log line contains it");
    if (command == "expect-no-log" && seen) return Bad("a log line contains it");
    return Ok();
  }
  if (command == "expect-event" || command == "expect-no-event") {
    if (auto e = needArgs(1, "expect-event \"NAME\"")) return *e;
    // With no analytics service nothing counts as sent: expect-event fails and expect-no-event
    // passes.
    auto* service = engine_.FindSystem<AnalyticsService>();
    bool seen = service && service->HasDesignEvent(args[0]);
    if (command == "expect-event" && !seen) return Bad("no such design event was sent");
    if (command == "expect-no-event" && seen) return Bad("the design event was sent");
    return Ok();
  }
  if (command == "expect-pref") {
    if (auto e = needArgs(2, "expect-pref KEY VALUE")) return *e;
    const std::string& key = args[0];
    const std::string& want = args[1];
    // For a missing key the word absent matches first, before the defaults are asked. Otherwise
    // the default is compared as text and then as a number, so a default of "1.0" satisfies an
    // expected "1".
    if (!PlayerPrefs::HasKey(key)) {
      if (want == "absent") return Ok();
      std::optional<std::string> fallback = prefDefaults_ ? prefDefaults_(key) : std::nullopt;
      if (!fallback) return Bad("the key is absent");
      double a = 0, b = 0;
      if (*fallback == want || (ToDouble(*fallback, a) && ToDouble(want, b) && a == b)) return Ok();
      return Bad("the key is absent and reads as its default \"" + *fallback + "\"");
    }
    // The store keeps a kind per key; compare in the kind the expected text reads as.
    int wantInt = 0;
    double wantFloat = 0;
    // The sentinel comes back when there is no string under the key, which sends the check on to
    // the number kinds. A stored string must match exactly: "1.0" does not equal "1".
    const std::string sentinel = "\x01<none>";
    std::string asString = PlayerPrefs::GetString(key, sentinel);
    if (asString != sentinel) {
      if (asString != want) return Bad("it holds \"" + asString + "\"");
      return Ok();
    }
    if (ToInt(want, wantInt)) {
      // The fallback is picked to differ from the wanted value, so a key without an int can't pass
      // by accident: wanting 5 falls back to -1, and wanting -1 falls back to 0.
      int got = PlayerPrefs::GetInt(key, wantInt == -1 ? 0 : -1);
      if (got == wantInt) return Ok();
    }
    // Whole numbers reach this point as well, since "2" may be stored as a float. NaN marks a key
    // without a float. The tolerance is 0.0001 up to a size of 1 and grows with the value beyond
    // that: wanting 250 allows 0.025 either way.
    if (ToDouble(want, wantFloat)) {
      float got = PlayerPrefs::GetFloat(key, std::nanf(""));
      if (!std::isnan(got) && std::fabs(got - wantFloat) <= 1e-4 * std::max(1.0, std::fabs(wantFloat))) return Ok();
      int gotInt = PlayerPrefs::GetInt(key, 0);
      if (std::isnan(got)) return Bad("it holds " + std::to_string(gotInt));
      return Bad("it holds " + std::to_string(got));
    }
    return Bad("it holds a number, not \"" + want + "\"");
  }
  if (command == "set-pref") {
    if (auto e = needArgs(2, "set-pref KEY VALUE")) return *e;
    int i = 0;
    double d = 0;
    // The text decides the stored kind: "5" becomes an int, "5.0" a float and "5x" a string. A
    // whole number too large for int is stored as a float.
    if (ToInt(args[1], i)) PlayerPrefs::SetInt(args[0], i);
    else if (ToDouble(args[1], d)) PlayerPrefs::SetFloat(args[0], static_cast<float>(d));
    else PlayerPrefs::SetString(args[0], args[1]);
    return Ok();
  }
  if (command == "clock") {
    if (auto e = needArgs(1, "clock 2025-08-21T10:00:00")) return *e;
    auto t = DateTime::Parse(args[0]);
    if (!t) return Bad("not a local time like 2025-08-21T10:00:00: " + args[0]);
    Clock::Set(*t);
    return Ok();
  }
  if (command == "quit") {
    if (auto e = needArgs(0, "quit")) return *e;
    quit = true;
    return Ok();
  }
  // Input. Screen points are pixels with the origin at the bottom left, as touches report.
  if (command == "tap" || command == "press" || command == "move" || command == "release") {
    // release may name where the finger leaves the screen, or let go where it is.
    if (!(command == "release" && args.empty()))
      if (auto e = needArgs(2, (command + " X Y").c_str())) return *e;
    auto& in = Input::State();
    double x = 0, y = 0;
    // args holds either two words or, for a bare release, none.
    if (!args.empty() && (!ToDouble(args[0], x) || !ToDouble(args[1], y))) return Bad("X and Y must be numbers");
    Vector2 p{static_cast<float>(x), static_cast<float>(y)};
    if (command == "tap") {
      // Press and release get a step each, so the game runs a frame with the finger down before it
      // lifts.
      in.PointerDown(0, p);
      engine_.Step();
      in.PointerUp(0, p);
      engine_.Step();
    } else if (command == "press") {
      in.PointerDown(0, p);
      engine_.Step();
    } else if (command == "move") {
      in.PointerMove(0, p);
      engine_.Step();
    } else {
      // Without a point, the finger lifts at the first current touch, or at the mouse position if
      // there are no touches.
      Vector2 at = !args.empty() ? p : in.touches().empty() ? in.mousePosition() : in.touches()[0].position;
      if (!args.empty()) in.PointerMove(0, p);
      in.PointerUp(0, at);
      engine_.Step();
    }
    return Ok();
  }
  if (command == "swipe") {
    if (args.size() != 4 && args.size() != 5) return Bad("expected: swipe X1 Y1 X2 Y2 [SECONDS]");
    // The last entry is the duration, a quarter second unless a fifth argument replaces it.
    double v[5] = {0, 0, 0, 0, 0.25};
    for (size_t i = 0; i < args.size(); ++i)
      if (!ToDouble(args[i], v[i])) return Bad("not a number: " + args[i]);
    auto& in = Input::State();
    in.PointerDown(0, {static_cast<float>(v[0]), static_cast<float>(v[1])});
    engine_.Step();
    // Sixty moves per second of swipe and at least two, so the default gives 15. For swipe 100 0
    // 400 0 the first move reaches x = 120 and the last, where t is 1, lands on 400. Pressing and
    // lifting add a step each.
    int steps = std::max(2, static_cast<int>(v[4] * 60));
    for (int s = 1; s <= steps; ++s) {
      double t = static_cast<double>(s) / steps;
      in.PointerMove(0, {static_cast<float>(v[0] + (v[2] - v[0]) * t), static_cast<float>(v[1] + (v[3] - v[1]) * t)});
      engine_.Step();
    }
    in.PointerUp(0, {static_cast<float>(v[2]), static_cast<float>(v[3])});
    engine_.Step();
    return Ok();
  }
  if (command == "key" || command == "key-down" || command == "key-up") {
    if (auto e = needArgs(1, "key NAME")) return *e;
    KeyCode k = KeyCodeFromName(args[0]);
    if (k == KeyCode::None) return Bad("unknown key name " + args[0]);
    auto& in = Input::State();
    if (command != "key-up") in.KeyDown(k);
    if (command == "key") {
      engine_.Step();
      in.KeyUp(k);
    }
    engine_.Step();
    return Ok();
  }
  if (command == "type") {  // text into the focused field
    if (args.empty()) return Bad("expected: type TEXT");
    std::string text;
    // Words are joined with single spaces, so runs of spaces survive only inside quotes.
    for (auto& a : args) text += (text.empty() ? "" : " ") + a;
    Input::State().TextInput(text);
    engine_.Step();
    return Ok();
  }
  if (command == "back") {  // the phone's back key
    if (auto e = needArgs(0, "back")) return *e;
    auto& in = Input::State();
    // Back is sent as the Escape key, held down for one step.
    in.KeyDown(KeyCode::Escape);
    engine_.Step();
    in.KeyUp(KeyCode::Escape);
    engine_.Step();
    return Ok();
  }
  // The default result has handled false, which tells RunText to try the added handlers.
  return {};
}
