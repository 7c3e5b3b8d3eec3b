#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Ankylosaurus (states as in "Anky|Walk").
#include <memory>
#include <string>
#include <vector>

#include "talking/DinoAI.h"

class AnkyAI : public DinoAI {
 public:
  std::shared_ptr<engine::AudioClip> Medstep;
  std::shared_ptr<engine::AudioClip> Largestep;
  std::shared_ptr<engine::AudioClip> Sniff1;
  std::shared_ptr<engine::AudioClip> Chew;
  std::shared_ptr<engine::AudioClip> Idleherb;
  std::shared_ptr<engine::AudioClip> Anky1;
  std::shared_ptr<engine::AudioClip> Anky2;
  std::shared_ptr<engine::AudioClip> Anky3;
  std::shared_ptr<engine::AudioClip> Anky4;

  AnkyAI();
  void Update() override;

 protected:
  void SpeciesSounds() override;
  std::vector<Cue> SpeciesCues() const override;
};
