/*
 * Shrinks an object to fit the screen's width, recalculating on each update so that it follows a
 * resize.
 */
#include "content/talking_panels/ScreenFit.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace panels {

void FitScreenWidth::Update() {
  const float screenW = static_cast<float>(Screen::width()), screenH = static_cast<float>(Screen::height());
  if (screenW <= 0 || screenH <= 0 || width <= 0) return;
  // Width in units of a 480-unit-high screen: 720 by 1280 gives 270, so width 300 with 32 reserved
  // scales to about 0.79.
  const float units = screenW / (screenH / 480.0f);
  const float scale = std::clamp((units - reserved) / width, minimumScale, 1.0f);
  transform()->SetLocalScale({scale, scale, 1});
}

FitScreenWidth* FitToScreenWidth(GameObject* object, float width, float reserved) {
  if (!object) return nullptr;
  auto* fit = object->AddComponent<FitScreenWidth>();
  fit->width = width;
  fit->reserved = reserved;
  fit->Update();
  return fit;
}

}  // namespace panels
