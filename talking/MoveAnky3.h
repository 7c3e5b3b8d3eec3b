#pragma once
// Walks the dinosaur along its route, growling at waypoint 7, and turns it back to its
// start facing at the end.
#include "talking/BigActionPathScene.h"

class MoveAnky3 : public BigActionPathScene {
 public:
  void OnPointChanged(int point) override;
  void PathOneEnd() override;

 protected:
  void BeginPerformance() override;
};
