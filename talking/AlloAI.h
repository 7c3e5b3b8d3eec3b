#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Allosaurus: the Carnotaurus cues over the same "Carn|" states, and its reversed deaths
// thump.
#include <memory>
#include <string>
#include <vector>

#include "talking/CarnAI.h"

class AlloAI : public CarnAI {
 public:
  std::shared_ptr<engine::AudioClip> Largestep;

  AlloAI();

 protected:
  std::vector<Cue> SpeciesCues() const override;
};
