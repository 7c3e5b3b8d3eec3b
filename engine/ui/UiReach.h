#pragma once
// Whether a player's finger can reach an interface object: on the screen, and not under
// another interface object or an overlay (an advertisement) that would take the touch.
// Script taps and the layout checks ask this, so a tap lands on what a finger would hit.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Engine;
class GameObject;
class RectTransform;

struct UiReach {
  bool ok = true;
  std::string why;  // "its centre (-40, 455) is off the 800 x 480 screen", "it is covered by Banner"
  bool behindWholeScreenLayer = false;  // what covers it spans the whole screen (an open panel)
};

// A tap on the middle of `rect`: the centre is on the screen and the touch there reaches
// the object (or something inside it, or the object it sits on).
UiReach CanTapCentre(Engine& engine, const RectTransform& rect);
// A control a player must be able to use: wholly on the screen and uncovered over its
// face (the centre and four points around it). Inside a scroll view only the part the
// view shows counts, and a control scrolled out of view is not asked about.
UiReach IsFullyReachable(Engine& engine, const RectTransform& rect);

// Every interactable control (buttons, toggles, sliders, input fields) that is active
// and on an enabled screen canvas, laid out afresh: what a finger could be aiming at.
std::vector<RectTransform*> ScreenControls(Engine& engine);

// Every interactable control (buttons, toggles, sliders, input fields) now on screen
// that a player could not use, each as "NAME: why". Empty when all are reachable.
// Controls behind a layer over the whole screen (an open modal panel, a full-screen
// advertisement) are waiting for it to close and are not counted.
std::vector<std::string> UnreachableControls(Engine& engine);

}  // namespace engine
