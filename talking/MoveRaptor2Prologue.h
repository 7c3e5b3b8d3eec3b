#pragma once
// Walks in along the route, then turns to the idle facing and roars.
#include "talking/MoveCarPrologue.h"

class MoveRaptor2Prologue : public MoveCarPrologue {
 public:
  void OnPointChanged(int) override {}
  void PathEnd() override;
};
