#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Compsognathus (states as in "Comp|Walk"). It has no sleep clip, so its sleep cue is
// silent.
#include "talking/SpeciesAI.h"

class CompAI : public SpeciesAI<CompAI> {
 public:
  Clip Smallstep;
  Clip Bite;
  Clip Comp1;
  Clip Comp2;
  Clip Comp3;
  Clip Comp4;
  Clip Comp5;

  static const Table& Species();
};
