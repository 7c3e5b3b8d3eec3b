#pragma once
// Places an interface container against a screen edge in the units of a canvas that
// scales with the screen height, shifted right by the safe-area inset (a notch on the
// left of a landscape phone).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}

class UIPosition : public engine::Behaviour {
 public:
  engine::Vector2 LandscapeRect{800, 480};
  engine::Vector3 Offset;
  engine::Ref<engine::RectTransform> ContainerUGUI;
  bool IsUpdate = false;
  engine::Vector3 SetVec;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void SetUGUI();

 private:
  int framesPlaced_ = 0;
  int screenHandler_ = 0;
};
