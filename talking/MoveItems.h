#pragma once
// Shows a prop and plays its animation for MoveTime seconds, with the camera in its
// start pose. Not a performance of the dinosaur: nothing is handed back.
#include "talking/BigActionPropScene.h"

class MoveItems : public BigActionPropScene {
 public:
  void Awake() override;
  void HandleMoveComplete(engine::Object* sender, int e) override;
  void HideChildItem() override;
  bool HandsBack() const override { return false; }
};
