#pragma once
// Sets off at once along the route with calls at waypoints 9, 12 and 15, then turns
// back to the start facing.
#include "talking/BigActionPathScene.h"

class MoveRaptor2Five : public BigActionPathScene {
 public:
  void OnPointChanged(int point) override;
  void PathOneEnd() override;

 protected:
  void BeginPerformance() override { PlayAudio(Audio_1); }
  RouteStyle Style() const override { return {engine::EaseType::Linear, 0.0f, true}; }
};
