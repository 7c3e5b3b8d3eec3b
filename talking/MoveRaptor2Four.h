#pragma once
// Runs the route, stopping twice to perform: at waypoint 9 for a second ("Action4_1"),
// at waypoint 15 for two ("Action4_2"); "Action4_end" tells the animation the run is
// over. No turn at the end: the route itself brings the dinosaur home.
#include "talking/BigActionPathScene.h"

class MoveRaptor2Four : public BigActionPathScene {
 public:
  void Awake() override;
  void OnPointChanged(int point) override;
  void PathOneEnd() override;
  void ResumeMove();

 protected:
  void BeginPerformance() override { PlayAudio(Audio_1); }
};
