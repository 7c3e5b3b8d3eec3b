/*
 * Turns the game's command line into a DinoOptions and holds the help text. The parser walks the
 * arguments once, accepts both "--name value" and "--name=value", and stops at the first fault
 * with a message for the caller. Numbers, ranges and the clock time are checked here. Scene,
 * species and ad mode names pass through as plain text, so the code that uses them has to judge
 * them.
 */
#include "tools/dino/DinoOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/Clock.h"

// The text is a string literal, so the caller has nothing to free. The window size it names
// repeats the defaults in DinoOptions, and the two must change together.
const char* DinoUsage() {
  return "usage: dino [options]\n"
         "  --headless            run without a window on a simulated clock\n"
         "  --seconds S           stop after S seconds (simulated when headless)\n"
         "  --frames N            stop after N frames\n"
         "  --scene NAME          start in scene NAME instead of the start screen\n"
         "  --data-dir DIR        where preferences, the log and analytics go\n"
         "  --seed N              seed of the game's random numbers\n"
         "  --clock TIME          local time to start from, e.g. 2025-08-20T10:00:00\n"
         "  --script FILE         play a script of inputs and checks (see --help-script)\n"
         "  --screenshot FILE     write a PNG of the last frame when the run ends\n"
         "  --mic FILE            headless: feed this WAV into the microphone\n"
         "  --audio-out FILE      headless: write what was mixed to this WAV\n"
         "  --ad-server URL       base address of the house-ad server\n"
         "  --feedback-server URL base address of the feedback server\n"
         "  --deny-microphone     answer the microphone permission question with no\n"
         "  --no-microphone       headless: a device that has no microphone at all\n"
         "  --analytics-fail      let the analytics stand-in fail its start\n"
         "  --ads MODE            test advertisements: fill, nofill, fail-show or slow\n"
         "  --talking-species S   the talking dinosaur: tyrannosaurus (default) or raptor\n"
         "  --island-species S    the island's player: raptor (default), ankylosaurus, compsognathus,\n"
         "                        microraptor, carnotaurus, allosaurus, pachycephalosaurus,\n"
         "                        parasaurolophus or protoceratops\n"
         "  --fullscreen          open the window full screen\n"
         "  --size WxH            window size (default 1280x720)\n"
         "  --help                this text\n"
         "  --help-script         every script command with its usage\n";
}

// strtod stops at the first character it cannot use, so end must have reached the terminator:
// "1.5s" is refused. An empty string would pass that test and needs its own. isfinite keeps out
// "inf", "nan" and overflow such as "1e999".
static bool ParseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

// from_chars takes no leading blank or plus sign and reports overflow as an error. Comparing p
// with the end refuses trailing text such as "12x".
static bool ParseLong(const std::string& s, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::optional<DinoOptions> ParseDinoOptions(int argc, const char* const* argv, std::string* error) {
  DinoOptions o;
  auto fail = [&](const std::string& message) -> std::optional<DinoOptions> {
    if (error) *error = message;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    // Splits at the first equals sign only, so "--scene=a=b" gives the name --scene and the value
    // "a=b".
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      // Re-inject the value as the next argument so both spellings share one path.
    }
    // Moving i past the value keeps the loop from reading it as an option. A value may begin with
    // a dash: "--seconds -1" gets here and then fails the range check.
    auto needValue = [&](std::string& out) -> bool {
      if (!value.empty()) { out = value; return true; }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--headless") o.headless = true;
    else if (arg == "--help" || arg == "-h") o.help = true;
    else if (arg == "--help-script") o.helpScript = true;
    else if (arg == "--fullscreen") o.fullscreen = true;
    else if (arg == "--deny-microphone") o.denyMicrophone = true;
    else if (arg == "--no-microphone") o.noMicrophone = true;
    else if (arg == "--analytics-fail") o.analyticsFails = true;
    else if (arg == "--seconds") {
      if (!needValue(v) || !ParseDouble(v, o.seconds) || o.seconds < 0) return fail("--seconds needs a number of seconds >= 0");
    } else if (arg == "--frames") {
      if (!needValue(v) || !ParseLong(v, o.frames) || o.frames < 0) return fail("--frames needs a whole number >= 0");
    } else if (arg == "--seed") {
      // Read into a long first, so that -1 or 4294967296 is refused instead of wrapping when it is
      // narrowed to unsigned.
      long seed = 0;
      if (!needValue(v) || !ParseLong(v, seed) || seed < 0 || seed > 0xffffffffL) return fail("--seed needs a whole number from 0 to 4294967295");
      o.seed = static_cast<unsigned>(seed);
    } else if (arg == "--clock") {
      // Parsed only as a test. RunGame parses the stored text again and uses the result without
      // asking, so it relies on this check.
      if (!needValue(v) || !engine::DateTime::Parse(v)) return fail("--clock needs a local time like 2025-08-20T10:00:00");
      o.clock = v;
    } else if (arg == "--size") {
      if (!needValue(v)) return fail("--size needs WxH, e.g. 1280x720");
      // For "1280x720" x is 4. A second x, as in "1280x720x2", stays in the height and makes
      // ParseLong fail.
      auto x = v.find_first_of("xX");
      long w = 0, h = 0;
      if (x == std::string::npos || !ParseLong(v.substr(0, x), w) || !ParseLong(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 16384 || h > 16384)
        return fail("--size needs WxH with sides from 64 to 16384, e.g. 1280x720");
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (arg == "--scene" || arg == "--data-dir" || arg == "--script" || arg == "--screenshot" || arg == "--mic" ||
               arg == "--audio-out" || arg == "--ad-server" || arg == "--feedback-server" || arg == "--ads" || arg == "--talking-species" ||
               arg == "--island-species") {
      // An empty argument would otherwise look like an option that was not given, since RunGame
      // tests these strings with empty().
      if (!needValue(v) || v.empty()) return fail(arg + " needs a value");
      // The last else stands for --feedback-server. A name added to the condition above needs its
      // own branch here, or its value ends up there.
      if (arg == "--scene") o.scene = v;
      else if (arg == "--data-dir") o.dataDir = v;
      else if (arg == "--script") o.script = v;
      else if (arg == "--screenshot") o.screenshot = v;
      else if (arg == "--mic") o.mic = v;
      else if (arg == "--audio-out") o.audioOut = v;
      else if (arg == "--ad-server") o.adServer = v;
      else if (arg == "--ads") o.ads = v;
      else if (arg == "--talking-species") o.talkingSpecies = v;
      else if (arg == "--island-species") o.islandSpecies = v;
      else o.feedbackServer = v;
    } else {
      return fail("unknown option '" + arg + "' (dino --help lists the options)");
    }
  }
  // A repeated option keeps its last value.
  return o;
}
