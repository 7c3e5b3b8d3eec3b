#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Allosaurus: the Carnotaurus table over the same "Carn|" states, and its reversed deaths
// thump.
#include "talking/CarnAI.h"

class AlloAI : public SpeciesAI<AlloAI, CarnAI> {
 public:
  Clip Largestep;

  static const Table& Species();
};
