#pragma once
// Keeps an interface container clear of the screen's unsafe band at the top (a notch)
// when it starts: places ContainerUGUI by its anchors, UIWidth and Offset.
#include "engine/core/Behaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

class UIPositionNative : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> RectCavas;  // the canvas
  engine::Ref<engine::CanvasScaler> UIScaler;    // its scaler
  float UIWidth = 1280;
  engine::Vector3 Offset;
  engine::Ref<engine::RectTransform> ContainerUGUI;

  void Start() override;
  // The placement rule on given values, for the start and for tests.
  static void Place(engine::RectTransform& container, const engine::Rect& safeArea, float screenHeight, float rectScale,
                    float uiWidth, const engine::Vector3& offset);

 private:
  float rectScale = 1;
  engine::Rect SafeArea;
  engine::Vector2 SetVec, SetVec2;
};
