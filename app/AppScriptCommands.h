#pragma once
// The game's preferences in scripts: set-pref and expect-pref, with an unset key reading
// as the default the game gives it.
namespace engine {
class ScriptRegistry;
}

void RegisterAppScriptCommands(engine::ScriptRegistry& registry);
