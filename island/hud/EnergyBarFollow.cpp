/*
 * Each LateUpdate looks up the canvas and camera if needed, fades the two images by the player's
 * distance and, within 80 units, lets Place put the bar over its target in the way the canvas's
 * render mode and scaler call for. The player comes from the HUD singleton and is looked up again
 * until found. The bar's owner sets followObject first, then drives it through SetProgress, Show,
 * Hide and Destroy.
 */
#include "island/hud/EnergyBarFollow.h"

#include "creature/shared.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "island/hud/UIWalkScene.h"

using namespace engine;

Camera* CameraLookup::Find() const {
  if (GameObject* go = GameObject::FindWithTag("MainCamera"))
    if (auto* cam = go->GetComponent<Camera>()) return cam;
  // Reached when no object has the tag or the tagged one carries no Camera.
  return Camera::main();
}

namespace {
Transform* PlayerOfTheHud() {
  if (UIWalkScene::Instance && UIWalkScene::Instance->PlayerShared) return UIWalkScene::Instance->PlayerShared->transform();
  return nullptr;
}
}  // namespace

void EnergyBarFollow::OnEnable() {
  if (!PlayerTrans) PlayerTrans = PlayerOfTheHud();
}

// After animation, so the bar sits over where the dinosaur is drawn this frame.
void EnergyBarFollow::LateUpdate() {
  if (!followObject) return;
  if (!canvas) {
    canvas = GetComponentInParent<Canvas>();
    if (canvas) {
      rectTransform = RectTransform::Of(canvas->gameObject());
      canvasScaler = canvas->GetComponent<CanvasScaler>();
    } else if (!canvasErrorLogged_) {
      // The error is logged once, but the search goes on each frame until a canvas turns up.
      canvasErrorLogged_ = true;
      Log::Error("This object should be placed under a canvas");
    }
  }
  if (!renderCamera || updateLookupReference) renderCamera = worldCamera.Find();
  if (PlayerTrans) {
    const float d = Vector3::Distance(PlayerTrans->position(), followObject->position());
    // Alpha falls in a straight line: 1 at distance 0, 0.5 at 40, 0 from 80 on.
    const float alpha = d > 80 ? 0 : (80 - d) / 80;
    if (Blood && BloodImage && Blood->enabled() && BloodImage->enabled()) {
      ColorSet = Color{1, 1, 1, alpha};
      Blood->color = ColorSet;
      BloodImage->color = ColorSet;
    }
    // Comes after the colour is written, so a bar leaving the range gets alpha 0 before its
    // position stops updating.
    if (d >= 80) return;
  } else {
    // Without a player the bar is still placed, just not faded; a player found here counts from
    // the next frame.
    PlayerTrans = PlayerOfTheHud();
  }
  Place();
}

void EnergyBarFollow::Place() {
  if (!canvas) return;
  RectTransform* self = RectTransform::Of(gameObject());
  const Vector3 target = followObject->position() + offset;
  switch (canvas->renderMode) {
    case CanvasRenderMode::ScreenSpaceOverlay:
    case CanvasRenderMode::ScreenSpaceCamera: {
      if (!renderCamera) {
        Log::Error("Render Camera must be set for the follow script to work.");
        return;
      }
      const Vector3 screen = renderCamera->WorldToScreenPoint(target);
      if (enableBasedScaling) {
        const Vector2 k = CalculateScaleMultiplier(Vector3::Distance(renderCamera->transform()->position(), target));
        transform()->SetLocalScale({k.x, k.y, 1});
      }
      if (!self) return;
      const auto& s = Engine::Get().screen();
      const float W = static_cast<float>(s.width), H = static_cast<float>(s.height);
      const Vector2 a = self->anchorMin;
      const auto mode = canvasScaler ? canvasScaler->uiScaleMode : CanvasScaler::ScaleMode::ConstantPixelSize;
      if (mode == CanvasScaler::ScaleMode::ScaleWithScreenSize && rectTransform) {
        const Vector2 size = rectTransform->rect().size();
        // Turns screen pixels into canvas units measured from the anchor. On a screen 1920 wide
        // with a canvas 1280 wide and an anchor of 0.5, x 1440 gives 960 - 640 = 320.
        self->anchoredPosition = {screen.x / W * size.x - size.x * a.x, screen.y / H * size.y - size.y * a.y};
      } else if (mode == CanvasScaler::ScaleMode::ConstantPhysicalSize) {
        const float sx = transform()->localScale().x;
        self->anchoredPosition = {(screen.x - a.x * W) / sx, (screen.y - a.y * H) / sx};
      } else {
        // Also the path for a canvas without a scaler: pixels are used directly, less the anchor's
        // offset.
        self->anchoredPosition = {screen.x - a.x * W, screen.y - a.y * H};
      }
      break;
    }
    case CanvasRenderMode::WorldSpace:
      transform()->SetPosition(target);
      // The bar takes the camera's own orientation, so it stays parallel to the view instead of
      // turning towards the camera's position.
      if (renderCamera)
        transform()->SetRotation(
            Quaternion::LookRotation(renderCamera->transform()->forward(), renderCamera->transform()->up()));
      break;
  }
}

// With the defaults, distance 20 gives t = 0.5 and a scale of 0.4 + 0.5 * 0.6 = 0.7. The two early
// returns clamp the ends and also keep the division from zero when both distances are equal.
Vector2 EnergyBarFollow::CalculateScaleMultiplier(float distance) const {
  if (distance <= nearestDistance) return initialScale * maxScale;
  if (distance >= farthestDistance) return initialScale * minScale;
  const float t = (farthestDistance - distance) / (farthestDistance - nearestDistance);
  return initialScale * (minScale + t * (maxScale - minScale));
}

void EnergyBarFollow::SetProgress(float progress) {
  if (BloodImage) BloodImage->fillAmount = progress;
}

void EnergyBarFollow::Hide() {
  if (Blood) Blood->SetEnabled(false);
  if (BloodImage) BloodImage->SetEnabled(false);
  // Disabling the component stops LateUpdate as well, and this flag is what Show tests to see
  // whether there is anything to undo.
  SetEnabled(false);
}

void EnergyBarFollow::Show() {
  if (enabled()) return;
  SetEnabled(true);
  if (Blood) Blood->SetEnabled(true);
  if (BloodImage) BloodImage->SetEnabled(true);
}

void EnergyBarFollow::Destroy() {
  // Cleared first, so a LateUpdate that still runs before the object is gone returns at once.
  followObject = nullptr;
  engine::Destroy(gameObject());
}
