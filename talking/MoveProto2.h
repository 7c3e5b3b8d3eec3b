#pragma once
// Runs the route and attacks at waypoint 6, then turns back to the start facing.
#include "talking/BigActionPathScene.h"

class MoveProto2 : public BigActionPathScene {
 public:
  void OnPointChanged(int point) override;
  void PathOneEnd() override;

 protected:
  void BeginPerformance() override;
};
