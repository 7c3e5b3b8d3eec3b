#pragma once
// Runs the route with its sounds played straight by delay, then turns back; the
// animation holds the run until "Action5_End".
#include "talking/BigActionPathScene.h"

class MovePachyFive : public BigActionPathScene {
 public:
  void PathOneEnd() override;

 protected:
  void BeginPerformance() override;
  RouteStyle Style() const override { return {engine::EaseType::Linear, DelayTime, true}; }
};
