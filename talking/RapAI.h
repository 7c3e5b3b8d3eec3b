#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Raptor (states as in "Rap|Walk"; the talking raptor's controller uses the same names).
#include <memory>
#include <string>
#include <vector>

#include "talking/DinoAI.h"

class RapAI : public DinoAI {
 public:
  std::shared_ptr<engine::AudioClip> Rap1;
  std::shared_ptr<engine::AudioClip> Rap2;
  std::shared_ptr<engine::AudioClip> Rap3;
  std::shared_ptr<engine::AudioClip> Rap4;
  std::shared_ptr<engine::AudioClip> Rap5;
  std::shared_ptr<engine::AudioClip> Rap6;
  std::shared_ptr<engine::AudioClip> Bite;
  std::shared_ptr<engine::AudioClip> Idlecarn;
  std::shared_ptr<engine::AudioClip> Smallstep;
  std::shared_ptr<engine::AudioClip> Swallow;

  RapAI();
  void Update() override;

 protected:
  void SpeciesSounds() override;
  std::vector<Cue> SpeciesCues() const override;
};
