#pragma once
// Easing curves: progress t in [0, 1] to eased progress, 0 at 0 and 1 at 1.
namespace engine {

enum class EaseType {
  Linear,
  EaseInQuad,
  EaseOutQuad,  // the default of every tween
  EaseInOutQuad,
  EaseInCubic,
  EaseOutCubic,
  EaseInOutCubic,
  EaseInSine,
  EaseOutSine,
  EaseInOutSine,
};

// t outside [0, 1] is clamped.
float Ease(EaseType type, float t);

}  // namespace engine
