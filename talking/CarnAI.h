#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Carnotaurus (states as in "Carn|Walk"). The talking Tyrannosaurus runs it too, over its own
// "Trex|" states: the nearest large biped carnivore with the same gaits and cues.
#include <memory>
#include <string>
#include <vector>

#include "talking/DinoAI.h"

class CarnAI : public DinoAI {
 public:
  std::shared_ptr<engine::AudioClip> Carn1;
  std::shared_ptr<engine::AudioClip> Carn2;
  std::shared_ptr<engine::AudioClip> Carn3;
  std::shared_ptr<engine::AudioClip> Carn4;
  std::shared_ptr<engine::AudioClip> Bite;
  std::shared_ptr<engine::AudioClip> Idlecarn;
  std::shared_ptr<engine::AudioClip> Bigstep;
  std::shared_ptr<engine::AudioClip> Sniff1;
  std::shared_ptr<engine::AudioClip> Swallow;

  CarnAI();
  void Update() override;
  // The state name prefix, for a dinosaur whose animations carry another name ("Trex").
  void SetStatePrefix(const std::string& prefix) { statePrefix_ = prefix; }

 protected:
  void SpeciesSounds() override;
  std::vector<Cue> SpeciesCues() const override;
};
