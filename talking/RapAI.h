#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Raptor (states as in "Rap|Walk"; the talking raptor's controller uses the same names).
#include "talking/SpeciesAI.h"

class RapAI : public SpeciesAI<RapAI> {
 public:
  Clip Rap1;
  Clip Rap2;
  Clip Rap3;
  Clip Rap4;
  Clip Rap5;
  Clip Rap6;
  Clip Bite;
  Clip Idlecarn;
  Clip Smallstep;
  Clip Swallow;

  static const Table& Species();
};
