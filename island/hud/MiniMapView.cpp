#include "island/hud/MiniMapView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

using namespace engine;

void MiniMapView::Awake() { SetMapScale(scale_); }

void MiniMapView::SetShown(bool shown) {
  shown_ = shown;
  if (mapCamera) mapCamera->SetEnabled(shown);
  if (frame) frame->SetActive(shown);
}

void MiniMapView::SetMapScale(float value) {
  scale_ = std::clamp(value, 0.0f, 1.0f);
  if (mapCamera) mapCamera->orthographicSize = nearSize + (farSize - nearSize) * scale_;
}
