/*
 * Positions one UI container once, at start, from its anchors. Start computes the canvas scale and
 * passes it with the safe area to Place, which converts the top band from pixels to canvas units
 * and lowers the container by it, unless the container is anchored to the bottom edge.
 */
#include "ads/UIPositionNative.h"

#include "engine/core/Application.h"
#include "engine/core/Transform.h"

using namespace engine;

void UIPositionNative::Place(RectTransform& c, const Rect& safe, float screenHeight, float scale, float uiWidth,
                             const Vector3& offset) {
  float x = 0;
  if (c.anchorMin.x == 0 && c.anchorMax.x == 0)
    x = offset.x - uiWidth * 0.5f;
  else if ((c.anchorMin.x == 0 && c.anchorMax.x == 1) || c.anchorMin.x == 0.5f)
    x = offset.x;
  else if (c.anchorMin.x == 1)
    x = uiWidth * 0.5f + offset.x;

  float y = offset.y;
  if (!(c.anchorMin.y == 0 && c.anchorMax.y == 0)) {
    // The unsafe band at the top of the screen, in canvas units.
    float t = (screenHeight - (safe.y + safe.height)) / (scale != 0 ? scale : 1);
    if (c.anchorMin.y == 0 && c.anchorMax.y == 1) {
      // A vertically stretched container has just its top and bottom edges set; the computed x is
      // not applied.
      c.SetOffsetMin({c.offsetMin().x, 0});
      c.SetOffsetMax({c.offsetMax().x, -(t + offset.y)});
      return;
    }
    y = offset.y - t;
  }
  c.anchoredPosition = {x, y};
}

void UIPositionNative::Start() {
  SafeArea = Screen::safeArea();
  float canvasScale = RectCavas ? RectCavas->transform()->localScale().x : 1.0f;
  rectScale = canvasScale * (UIScaler ? UIScaler->scaleFactor : 1.0f);
  if (!ContainerUGUI) return;
  Place(*ContainerUGUI, SafeArea, static_cast<float>(Screen::height()), rectScale, UIWidth, Offset);
  SetVec = ContainerUGUI->anchoredPosition;
}
