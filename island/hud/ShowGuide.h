#pragma once
// The on-screen guide: an interface arrow kept over a point of the world (a touch point
// the player has not tapped yet).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class RectTransform;
class Transform;
}  // namespace engine

class ShowGuide : public engine::Behaviour {
 public:
  engine::Vector3 Target;
  engine::Vector3 offset;
  engine::Ref<engine::RectTransform> canvas;  // the canvas's rectangle
  engine::Ref<engine::Camera> mainCamera;     // empty: the main camera

  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::RectTransform> _Trans;
  engine::Ref<engine::RectTransform> rectTransform;
};
