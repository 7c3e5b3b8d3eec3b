#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Canvas::OnEnable() {
  Engine& e = gameObject()->engine();
  e.System<UiSystem>().AddCanvas(this);
  // Pointer events come with any interface.
  e.System<EventSystem>();
}

void Canvas::OnDisable() {
  if (auto* ui = gameObject()->engine().FindSystem<UiSystem>()) ui->RemoveCanvas(this);
}

float CanvasScaler::ComputeScaleFactor(float w, float h, float dpi) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ScaleWithScreenSize: {
      if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
      float sx = w / referenceResolution.x, sy = h / referenceResolution.y;
      switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
          // Interpolating on a log scale keeps a 2x-wide and a 2x-tall screen symmetric.
          float m = Mathf::Clamp01(matchWidthOrHeight);
          float lw = std::log2(sx), lh = std::log2(sy);
          return std::exp2(lw + (lh - lw) * m);
        }
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
      }
      return 1;
    }
    case ScaleMode::ConstantPhysicalSize: {
      float screenDpi = dpi > 0 ? dpi : fallbackScreenDPI;
      float perInch = 72;  // units per inch
      switch (physicalUnit) {
        case Unit::Centimeters: perInch = 2.54f; break;
        case Unit::Millimeters: perInch = 25.4f; break;
        case Unit::Inches: perInch = 1; break;
        case Unit::Points: perInch = 72; break;
        case Unit::Picas: perInch = 6; break;
      }
      // One canvas unit is one physical unit of the chosen kind.
      return screenDpi / perInch;
    }
  }
  return 1;
}

}  // namespace engine
