#pragma once
// Tween settings and handles shared by every kind of tween.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

// Rotation axes a path's look-ahead must not turn (bit flags). A locked axis keeps the
// Euler angle the object had when the path started; X and Z locked keeps a walking
// animal upright, turning only about the vertical.
enum AxisLock : unsigned { kLockNone = 0, kLockX = 1, kLockY = 2, kLockZ = 4 };

struct TweenSettings {
  float duration = 1;  // seconds; 0 jumps to the end on the first tick
  float delay = 0;     // seconds before the tween takes its start values and moves
  EaseType ease = EaseType::EaseOutQuad;
  // Runs on unscaled time, so it also moves while the game is paused (time scale 0).
  bool ignoreTimeScale = false;
  // Released when done. When false the finished tween is kept (holding its end value)
  // until it is killed or restarted.
  bool autoRelease = true;
  // Moves and rotations in the parent's space instead of world space.
  bool isLocal = false;
  // Colour and alpha fades also reach every object below the target.
  bool includeChildren = true;

  // Paths: face the point `lookAhead` (a fraction of the path's length) ahead.
  bool orientToPath = false;
  float lookAhead = 0.1f;
  unsigned lockRotation = kLockNone;  // AxisLock bits

  // Called with the index of each waypoint as the path reaches it, in order, once each
  // (0 at the start). May kill, pause or start tweens.
  std::function<void(int)> onWaypointChange;
  // Called once when the tween reaches its end (not when it is killed).
  std::function<void()> onComplete;
};

// Identifies one tween; stays safe to use after the tween is gone (operations on a
// finished or killed tween do nothing).
struct TweenHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TweenHandle&) const = default;
};

// How a colour fade reads and writes one colour of an object (a material colour, a UI
// graphic's colour, a light).
struct ColorAccess {
  std::function<Color()> get;
  std::function<void(const Color&)> set;
};

}  // namespace engine
