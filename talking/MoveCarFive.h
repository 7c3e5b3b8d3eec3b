#pragma once
// A charge along the route that speeds up as it goes (ease in), free to pitch with the
// ground, with its first sound a second after the button; other big actions up to 4
// take over from it.
#include "talking/BigActionPathScene.h"

class MoveCarFive : public BigActionPathScene {
 public:
  void Awake() override;
  void OnPointChanged(int point) override;
  void PathOneEnd() override { HideChildItem(); }
  void DelayPlaySound() { PlayAudio(Audio_1); }

 protected:
  void BeginPerformance() override { Invoke("DelayPlaySound", 1); }
  RouteStyle Style() const override { return {engine::EaseType::EaseInQuad, DelayTime, false}; }
  int StopRangeMax() const override { return 4; }
};
