#include "talking/UIPosition.h"

#include "app/PlayerPrefsKey.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void UIPosition::Start() {
  SetUGUI();
  // A placement that switched itself off is taken again when the screen changes shape
  // (a resized window): the recorded safe area then belongs to the old screen too.
  Ref<UIPosition> self(this);
  screenHandler_ = Engine::Get().screenChanged.Add(
      [self] {
        if (!self) return;
        PlayerPrefsKey::SafeArea = Screen::safeArea();
        self->framesPlaced_ = 0;
        self->SetEnabled(true);
        self->SetUGUI();
      },
      this);
}

void UIPosition::OnDestroy() {
  if (screenHandler_ != 0)
    if (Engine* e = Engine::Current()) e->screenChanged.Remove(screenHandler_);
}

void UIPosition::Update() {
  SetUGUI();
  if (IsUpdate) return;
  // The canvas's own size is only known once its first layout ran (after the first
  // frame's updates), so the place taken at start is taken again on the next frame;
  // after that nothing changes any more.
  if (++framesPlaced_ >= 2) SetEnabled(false);
}

void UIPosition::SetUGUI() {
  if (!ContainerUGUI) return;
  const float screenW = static_cast<float>(Screen::width());
  const float screenH = static_cast<float>(Screen::height());
  if (screenW <= 0 || screenH <= 0 || LandscapeRect.y <= 0) return;
  const float w = screenW / (screenH / LandscapeRect.y);
  const RectTransform& c = *ContainerUGUI;

  float horizontal = 0;
  if (c.anchorMin.x == 0) horizontal = Offset.x - w / 2;
  else if (c.anchorMin.x == 0.5f) horizontal = Offset.x;
  else if (c.anchorMin.x == 1) horizontal = w / 2 + Offset.x;

  float vertical = 0;
  if (c.anchorMin.y == 0 && c.anchorMax.y == 0) vertical = Offset.y - LandscapeRect.y / 2;
  else if ((c.anchorMin.y == 0 && c.anchorMax.y == 1) || c.anchorMin.y == 0.5f) vertical = Offset.y;
  else if (c.anchorMin.y == 1) vertical = LandscapeRect.y / 2 + Offset.y;

  const float x = w * (screenW - PlayerPrefsKey::SafeArea.width) / screenW + horizontal;
  SetVec = Vector3{x, vertical, Offset.z};
  ContainerUGUI->SetLocalPosition(SetVec);
}
