#pragma once
// The steered walk-in: from wherever the dinosaur stands at the entry to PlayerPos,
// turning only about the vertical, then a roar.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "talking/BigActionScene.h"

namespace engine {
class Animator;
}

class MovePrologue : public BigActionScene {
 public:
  engine::Ref<engine::GameObject> PlayerPos;
  engine::Ref<engine::Animator> animator;
  ClipPtr EnterGameAudio, RoarAudio;
  float moveSpeed = 3;
  float rotateSpeed = 2;
  bool IsDelayRoar = false;
  float DelayTime = 0.5f;

  MovePrologue() { CurrentAniType = -1; }
  void Awake() override;
  void Update() override;
  void HandleMoveComplete(engine::Object* sender, int e) override;
  void HideChildItem() override { IsMove = false; }
  bool HandsBack() const override { return false; }
  void PlayEnterAudio() { PlayAudio(EnterGameAudio); }

 private:
  engine::Vector3 target_;
  float targetYaw_ = 0;
};
