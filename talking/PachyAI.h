#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Pachycephalosaurus (states as in "Pachy|Walk").
#include <memory>
#include <string>
#include <vector>

#include "talking/DinoAI.h"

class PachyAI : public DinoAI {
 public:
  std::shared_ptr<engine::AudioClip> Chew;
  std::shared_ptr<engine::AudioClip> Pachy1;
  std::shared_ptr<engine::AudioClip> Pachy2;
  std::shared_ptr<engine::AudioClip> Pachy3;
  std::shared_ptr<engine::AudioClip> Pachy4;
  std::shared_ptr<engine::AudioClip> Idleherb;
  std::shared_ptr<engine::AudioClip> Medstep;
  std::shared_ptr<engine::AudioClip> Sniff2;

  PachyAI();
  void Update() override;

 protected:
  void SpeciesSounds() override;
  std::vector<Cue> SpeciesCues() const override;
};
