#pragma once
// A computer-driven dinosaur's floating health bar: kept over the dinosaur on the HUD
// canvas, faded out with distance from the player (invisible and still from 80 units),
// optionally scaled by distance to the camera.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class Canvas;
class CanvasScaler;
class Image;
class RectTransform;
class Transform;
}  // namespace engine

// Finds the rendering camera: the one tagged "MainCamera".
struct CameraLookup {
  engine::Camera* Find() const;
};

class EnergyBarFollow : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> followObject;
  engine::Vector3 offset;
  engine::Vector3 rotation;  // not read by the follow logic
  CameraLookup worldCamera;
  bool lookAtCamera = true;
  bool updateLookupReference = false;
  bool enableBasedScaling = false;
  float nearestDistance = 10, farthestDistance = 30;
  float minScale = 0.4f, maxScale = 1;
  engine::Vector2 initialScale{1, 1};
  engine::Ref<engine::Image> BloodImage;  // the fill
  engine::Ref<engine::Image> Blood;       // the frame

  void OnEnable() override;
  void LateUpdate() override;

  void SetProgress(float progress);
  void Hide();
  void Show();
  void Destroy();
  engine::Vector2 CalculateScaleMultiplier(float distance) const;

 private:
  void Place();
  engine::Ref<engine::Camera> renderCamera;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::CanvasScaler> canvasScaler;
  engine::Ref<engine::RectTransform> rectTransform;
  engine::Ref<engine::Transform> PlayerTrans;
  engine::Color ColorSet = engine::Color::white();
  bool canvasErrorLogged_ = false;
};
