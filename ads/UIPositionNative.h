#pragma once
// Keeps an interface container clear of the screen's unsafe band at the top (a notch)
// when it starts: places ContainerUGUI by its anchors, UIWidth and Offset.
#include "ads/AdViewLayout.h"
#include "engine/core/Behaviour.h"

class UIPositionNative : public engine::Behaviour {
 public:
  engine::Ref<AdRectTransform> RectCavas;  // the canvas; its rect's scale is the canvas scale
  float UIScaler = 1;                      // the canvas scaler's scale factor
  float UIWidth = 1280;
  engine::Vector3 Offset;
  engine::Ref<AdRectTransform> ContainerUGUI;

  void Start() override;
  // The placement rule on given values, for the start and for tests.
  static void Place(AdRect& container, const engine::Rect& safeArea, float screenHeight, float rectScale, float uiWidth,
                    const engine::Vector3& offset);

 private:
  float rectScale = 1;
  engine::Rect SafeArea;
  engine::Vector2 SetVec, SetVec2;
};
