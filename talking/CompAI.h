#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Compsognathus (states as in "Comp|Walk"). It has no sleep clip, so its sleep cue is
// silent.
#include <memory>
#include <string>
#include <vector>

#include "talking/DinoAI.h"

class CompAI : public DinoAI {
 public:
  std::shared_ptr<engine::AudioClip> Smallstep;
  std::shared_ptr<engine::AudioClip> Bite;
  std::shared_ptr<engine::AudioClip> Comp1;
  std::shared_ptr<engine::AudioClip> Comp2;
  std::shared_ptr<engine::AudioClip> Comp3;
  std::shared_ptr<engine::AudioClip> Comp4;
  std::shared_ptr<engine::AudioClip> Comp5;

  CompAI();
  void Update() override;

 protected:
  void SpeciesSounds() override;
  std::vector<Cue> SpeciesCues() const override;
};
