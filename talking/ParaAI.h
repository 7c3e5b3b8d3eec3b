#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Parasaurolophus (states as in "Para|Walk", with its rises and rise growls).
#include "talking/SpeciesAI.h"

class ParaAI : public SpeciesAI<ParaAI> {
 public:
  Clip Chew;
  Clip Para1;
  Clip Para2;
  Clip Para3;
  Clip Para4;
  Clip Bite;
  Clip Idleherb;
  Clip Largestep;
  Clip Medstep;
  Clip Sniff2;

  static const Table& Species();
};
