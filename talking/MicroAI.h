#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Microraptor (states as in "Micro|Walk").
#include "talking/SpeciesAI.h"

class MicroAI : public SpeciesAI<MicroAI> {
 public:
  Clip Troo1;
  Clip Troo2;
  Clip Troo3;
  Clip Troo4;
  Clip Troo5;
  Clip Troo6;
  Clip Bite;
  Clip Idlecarn;
  Clip Smallstep;
  Clip Swallow;

  static const Table& Species();
};
