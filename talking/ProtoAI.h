#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Protoceratops (states as in "Proto|Walk").
#include "talking/SpeciesAI.h"

class ProtoAI : public SpeciesAI<ProtoAI> {
 public:
  Clip Chew;
  Clip Proto1;
  Clip Proto2;
  Clip Proto3;
  Clip Proto4;
  Clip Idleherb;
  Clip Smallstep;
  Clip Sniff2;
  Clip Slip;

  static const Table& Species();
};
