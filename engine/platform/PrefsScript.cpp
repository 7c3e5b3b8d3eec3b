/*
 * Registers two script commands that reach the preferences through the static PlayerPrefs calls.
 * Setting picks the stored kind from how the text parses; expecting finds the kind a key holds by
 * reading it with fallback values that reveal a mismatch. An absent key is judged by the caller's
 * defaults function, if one was given.
 */
#include "engine/platform/PrefsScript.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/PlayerPrefs.h"
#include "engine/script/ScriptRegistry.h"

namespace engine {

namespace {

ScriptResult ExpectPref(const PrefDefaults& defaults, const std::string& key, const std::string& want) {
  if (!PlayerPrefs::HasKey(key)) {
    if (want == "absent") return ScriptResult::Ok();
    std::optional<std::string> fallback = defaults ? defaults(key) : std::nullopt;
    if (!fallback) return ScriptResult::Expectation("the key is absent");
    double a = 0, b = 0;
    // Text is compared first, then numbers, so a default of "1" also satisfies an expected "1.0".
    if (*fallback == want || (ParseScriptNumber(*fallback, a) && ParseScriptNumber(want, b) && a == b))
      return ScriptResult::Ok();
    return ScriptResult::Expectation("the key is absent and reads as its default \"" + *fallback + "\"");
  }
  // The store keeps a kind per key; compare in the kind the expected text reads as.
  int wantInt = 0;
  double wantFloat = 0;
  const std::string sentinel = "\x01<none>";
  std::string asString = PlayerPrefs::GetString(key, sentinel);
  if (asString != sentinel) return ScriptResult::Check(asString == want, "it holds \"" + asString + "\"");
  if (ParseScriptInt(want, wantInt)) {
    // The fallback must differ from the wanted number, or a key of another kind would pass. With 5
    // wanted and a float 5.0 held, this yields -1 and the float comparison below decides.
    int got = PlayerPrefs::GetInt(key, wantInt == -1 ? 0 : -1);
    if (got == wantInt) return ScriptResult::Ok();
  }
  if (ParseScriptNumber(want, wantFloat)) {
    float got = PlayerPrefs::GetFloat(key, std::nanf(""));
    // The tolerance is relative but never below 1e-4: wanting 0.5 allows 0.0001, wanting 2000
    // allows 0.2.
    if (!std::isnan(got) && std::fabs(got - wantFloat) <= 1e-4 * std::max(1.0, std::fabs(wantFloat)))
      return ScriptResult::Ok();
    int gotInt = PlayerPrefs::GetInt(key, 0);
    // NaN is the fallback for a key that is not a float; strings have already returned, so the int
    // is reported.
    if (std::isnan(got)) return ScriptResult::Expectation("it holds " + std::to_string(gotInt));
    return ScriptResult::Expectation("it holds " + std::to_string(got));
  }
  return ScriptResult::Expectation("it holds a number, not \"" + want + "\"");
}

}  // namespace

void RegisterPrefScriptCommands(ScriptRegistry& registry, PrefDefaults defaults) {
  registry.Add({"expect-pref", "KEY VALUE",
                "the preference holds VALUE (\"absent\": never set; unset keys read as the game's default)",
                ScriptArgs::Exactly(2), [defaults = std::move(defaults)](Engine&, const ScriptWords& args) {
                  return ExpectPref(defaults, args[0], args[1]);
                }});
  registry.Add({"set-pref", "KEY VALUE", "store a preference (a whole number, a number or a text)",
                ScriptArgs::Exactly(2), [](Engine&, const ScriptWords& args) {
                  int i = 0;
                  double d = 0;
                  // Order decides the kind: text that parses as an int never reaches the float
                  // branch.
                  if (ParseScriptInt(args[1], i))
                    PlayerPrefs::SetInt(args[0], i);
                  else if (ParseScriptNumber(args[1], d))
                    PlayerPrefs::SetFloat(args[0], static_cast<float>(d));
                  else
                    PlayerPrefs::SetString(args[0], args[1]);
                  return ScriptResult::Ok();
                }});
}

}  // namespace engine
