#pragma once
// The screen rectangle of a loading screen's advertisement area, for the native overlay.
#include <optional>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace loading {

inline std::optional<engine::Rect> AdRectOnScreen(const engine::RectTransform* rect) {
  if (!rect) return std::nullopt;
  return rect->ScreenRect();
}

}  // namespace loading
