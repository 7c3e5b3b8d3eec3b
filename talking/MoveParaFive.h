#pragma once
// A run along the route with its own sounds by delay, driven on the dinosaur's animator
// by "Action5_Run"; after the route it turns back and ends three seconds later.
#include "engine/core/Object.h"
#include "talking/BigActionPathScene.h"

namespace engine {
class Animator;
}

class MoveParaFive : public BigActionPathScene {
 public:
  engine::Ref<engine::Animator> PlayerAni;  // the dinosaur's animator; its own when empty

  void Awake() override;
  void Start() override;
  void PathOneEnd() override;
  void HideChildItem() override { BigActionScene::HideChildItem(); }

 protected:
  void BeginPerformance() override;
  RouteStyle Style() const override { return {engine::EaseType::EaseInOutQuad, DelayTime, false}; }
  int StopRangeMax() const override { return 4; }
};
