/*
 * Finds its canvas and camera on demand, then turns a world-space canvas about the vertical or
 * applies the fixed Euler angles.
 */
#include "island/hud/EnergyBarLookAt.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

using namespace engine;

void EnergyBarLookAt::LateUpdate() {
  if (!canvas) {
    canvas = GetComponent<Canvas>();
    if (!canvas && !canvasErrorLogged_) {
      canvasErrorLogged_ = true;
      Log::Error("This object should be placed under a canvas");
    }
  }
  if (!renderCamera || updateLookupReference) renderCamera = worldCamera.Find();
  if (!renderCamera || !canvas) return;
  if (canvas->renderMode == CanvasRenderMode::WorldSpace && lookAtCamera) {
    const Vector3 cam = renderCamera->transform()->position();
    // Taking the camera at this object's own height keeps the bar from tilting.
    lookPosition = {cam.x, transform()->position().y, cam.z};
    const Vector3 away = transform()->position() - lookPosition;
    // A camera straight above or below leaves no direction to face, so the last rotation stays.
    if (away.sqrMagnitude() > 1e-8f) transform()->SetRotation(Quaternion::LookRotation(away));
  } else {
    transform()->SetRotation(Quaternion::Euler(rotation));
  }
}
