#pragma once
// The player's hand in scripts: taps, presses, swipes and keys. Screen points are pixels
// with the origin at the bottom left, as touches report them.
namespace engine {

class ScriptRegistry;

// tap, press, move, release, swipe, key, key-down, key-up, type, back
void RegisterInputScriptCommands(ScriptRegistry& registry);

}  // namespace engine
