/*
 * Projects a world position to the screen each frame and places the arrow there in canvas units.
 */
#include "island/hud/ShowGuide.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void ShowGuide::Start() {
  _Trans = RectTransform::Of(gameObject());
  rectTransform = canvas;
}

void ShowGuide::Update() {
  if (!_Trans || !rectTransform) return;
  Camera* cam = mainCamera ? mainCamera.get() : Camera::main();
  if (!cam) return;
  const Vector3 screen = cam->WorldToScreenPoint(Target + offset);
  const auto& s = Engine::Get().screen();
  const Vector2 size = rectTransform->rect().size();
  const Vector2 a = _Trans->anchorMin;
  // Screen pixels become a canvas fraction, then the anchor's own offset is taken off: pixel 960
  // of 1920 on an 800-wide canvas with anchor 0.5 gives 400 - 400 = 0.
  _Trans->anchoredPosition = {screen.x / static_cast<float>(s.width) * size.x - size.x * a.x,
                              screen.y / static_cast<float>(s.height) * size.y - size.y * a.y};
}
