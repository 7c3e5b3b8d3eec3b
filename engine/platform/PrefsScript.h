#pragma once
// Scripts read and write the preferences store: set-pref KEY VALUE, expect-pref KEY VALUE.
#include <functional>
#include <optional>
#include <string>

namespace engine {

class ScriptRegistry;

// What an absent key reads as in the game (its defaults), so expect-pref can compare an
// untouched key with what the game would read; nullopt for keys without a default.
using PrefDefaults = std::function<std::optional<std::string>(const std::string& key)>;

void RegisterPrefScriptCommands(ScriptRegistry& registry, PrefDefaults defaults = {});

}  // namespace engine
