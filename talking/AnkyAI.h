#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Ankylosaurus (states as in "Anky|Walk").
#include "talking/SpeciesAI.h"

class AnkyAI : public SpeciesAI<AnkyAI> {
 public:
  Clip Medstep;
  Clip Largestep;
  Clip Sniff1;
  Clip Chew;
  Clip Idleherb;
  Clip Anky1;
  Clip Anky2;
  Clip Anky3;
  Clip Anky4;

  static const Table& Species();
};
