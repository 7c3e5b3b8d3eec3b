#pragma once
// Three sounds in a row, timed by their own lengths: the first (already playing with the
// action) is waited out, the second follows, the third 0.5 s after the second.
#include "talking/BigActionPropScene.h"

class MoveItemsSounds : public BigActionPropScene {
 public:
  MoveItemsSounds() { CurrentAniType = 1; }
  void HandleMoveComplete(engine::Object* sender, int e) override;
  void HideChildItem() override { IsMove = false; }
  bool HandsBack() const override { return false; }

 private:
  engine::Coroutine Sounds();
};
