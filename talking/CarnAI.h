#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Carnotaurus (states as in "Carn|Walk"). The talking Tyrannosaurus runs it too, over its own
// "Trex|" states: the nearest large biped carnivore with the same gaits and cues.
#include <string>

#include "talking/SpeciesAI.h"

class CarnAI : public SpeciesAI<CarnAI> {
 public:
  Clip Carn1;
  Clip Carn2;
  Clip Carn3;
  Clip Carn4;
  Clip Bite;
  Clip Idlecarn;
  Clip Bigstep;
  Clip Sniff1;
  Clip Swallow;

  static const Table& Species();
  // The state name prefix, for a dinosaur whose animations carry another name ("Trex").
  void SetStatePrefix(const std::string& prefix) { statePrefix_ = prefix; }
};
