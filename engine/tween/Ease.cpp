/*
 * Computes each curve with its own closed formula. Both ends are answered before the switch, so
 * rounding in the sine and cosine cannot keep a tween from landing exactly on 0 or 1.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

float Ease(EaseType type, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float kHalfPi = 1.57079632679f;
  switch (type) {
    case EaseType::Linear:
      return t;
    case EaseType::EaseInQuad:
      return t * t;
    case EaseType::EaseOutQuad:
      return t * (2 - t);
    case EaseType::EaseInOutQuad:
      // Two mirrored halves that meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case EaseType::EaseInCubic:
      return t * t * t;
    case EaseType::EaseOutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case EaseType::EaseInOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 1 - t;
      return 1 - 4 * u * u * u;
    }
    case EaseType::EaseInSine:
      return 1 - std::cos(t * kHalfPi);
    case EaseType::EaseOutSine:
      return std::sin(t * kHalfPi);
    case EaseType::EaseInOutSine:
      return 0.5f * (1 - std::cos(t * 2 * kHalfPi));
  }
  return t;
}

}  // namespace engine
