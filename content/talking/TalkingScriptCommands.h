#pragma once
// Script commands of the talking scene:
//   tap-object NAME   tap the screen where the main camera sees the world object NAME
//                     (a name or a path, e.g. "Head"); on an object with a collider the
//                     tap lands on a point whose ray meets that collider first.
//   expect-voice STATE        the voice machine is in STATE (Idle, Listen, Speak,
//                             PlayAction, Stop)
//   wait-voice STATE [SECS]   runs frames until it is (at most SECS of real time, 10 by
//                             default), failing after that
//   expect-anim PARAM VALUE   the talking dinosaur's animator parameter (an integer, or
//                             a bool as true/false) has VALUE
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class ScriptRegistry;
}

namespace outdoor {

void RegisterTalkingScriptCommands(engine::ScriptRegistry& registry);

// The screen point (pixels, origin bottom left) where a tap reaches the object NAME;
// false with the reason when there is no such point on screen.
bool ScreenPointOfObject(const std::string& name, engine::Vector2& point, std::string* why);

}  // namespace outdoor
