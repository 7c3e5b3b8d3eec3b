/*
 * Computes the background's size once, in Awake; later screen changes need another AdjustSize
 * call.
 */
#include "app/BgAdjust.h"

#include "engine/core/Engine.h"

using namespace engine;

void BgAdjust::Awake() {
  if (!rectTransform) rectTransform = RectTransform::Of(gameObject());
  AdjustSize();
}

void BgAdjust::AdjustSize() {
  if (!rectTransform) return;
  const auto& screen = Engine::Get().screen();
  if (screen.height <= 0) return;
  // The width the reference height needs at this screen's aspect.
  const float a = referenceResolution.y * (static_cast<float>(screen.width) / static_cast<float>(screen.height));
  // With reference 800x480 on a 2000x1000 screen, a is 960 and the height becomes 576, keeping the
  // 5:3 shape.
  if (referenceResolution.x < a)
    rectTransform->sizeDelta = {a, referenceResolution.y * a / referenceResolution.x};
  else
    rectTransform->sizeDelta = referenceResolution;
}
