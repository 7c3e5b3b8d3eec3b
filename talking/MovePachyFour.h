#pragma once
// Two routes: out along Path_1, an attack ("Action4_Attack"), and 2.6 s later back along
// Path_2; then "Action4_End" and a turn back to the start facing.
#include "talking/BigActionPathScene.h"

class MovePachyFour : public BigActionPathScene {
 public:
  void Awake() override;
  void PathOneEnd() override;
  void StartPathTwo();
  void PathTwoEnd();

 protected:
  void BeginPerformance() override;
  RouteStyle Style() const override { return {engine::EaseType::Linear, DelayTime, true}; }
};
