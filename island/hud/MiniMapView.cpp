/*
 * Fits the map camera to a UI window: LateUpdate matches its enabled state to shown() and its
 * viewport to the window, while SetMapScale sets the zoom.
 */
#include "island/hud/MiniMapView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void MiniMapView::Awake() { SetMapScale(scale_); }

// The frame can be inactive while shown_ is true, so both count.
bool MiniMapView::shown() const { return shown_ && (!frame || frame->activeSelf()); }

void MiniMapView::LateUpdate() {
  if (!mapCamera) return;
  // The map is drawn only while its frame is up.
  if (mapCamera->enabled() != shown()) mapCamera->SetEnabled(shown());
  if (!window) return;
  const auto& screen = Engine::Get().screen();
  if (screen.width <= 0 || screen.height <= 0) return;
  const Rect r = window->ScreenRect();
  const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
  // The viewport is in screen fractions: a window 480 wide at x 1440 on a 1920 screen gives x
  // 0.75, width 0.25.
  mapCamera->rect = Rect(r.x / w, r.y / h, r.width / w, r.height / h);
}

void MiniMapView::SetShown(bool shown) {
  shown_ = shown;
  if (mapCamera) mapCamera->SetEnabled(shown);
  if (frame) frame->SetActive(shown);
}

void MiniMapView::SetMapScale(float value) {
  scale_ = std::clamp(value, 0.0f, 1.0f);
  // 0 gives nearSize, 1 gives farSize.
  if (mapCamera) mapCamera->orthographicSize = nearSize + (farSize - nearSize) * scale_;
}
