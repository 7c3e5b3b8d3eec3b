#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Pachycephalosaurus (states as in "Pachy|Walk").
#include "talking/SpeciesAI.h"

class PachyAI : public SpeciesAI<PachyAI> {
 public:
  Clip Chew;
  Clip Pachy1;
  Clip Pachy2;
  Clip Pachy3;
  Clip Pachy4;
  Clip Idleherb;
  Clip Medstep;
  Clip Sniff2;

  static const Table& Species();
};
