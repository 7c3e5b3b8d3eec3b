#pragma once
// Shows a prop with its sounds for MoveTime seconds, then hands back.
#include "talking/BigActionPropScene.h"

class MoveItems3 : public BigActionPropScene {
 public:
  void Awake() override;
  void HandleMoveComplete(engine::Object* sender, int e) override;
  void HideChildItem() override;
};
