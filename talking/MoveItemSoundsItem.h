#pragma once
// Shows a prop and plays its animation with its sounds for MoveTime seconds, then hands
// back; any other code ends it at once.
#include "talking/BigActionPropScene.h"

class MoveItemSoundsItem : public BigActionPropScene {
 public:
  MoveItemSoundsItem() { CurrentAniType = 1; }
  void Awake() override;
  void HandleMoveComplete(engine::Object* sender, int e) override;
  void HideChildItem() override;
};
