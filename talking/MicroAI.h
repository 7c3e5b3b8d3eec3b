#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Microraptor (states as in "Micro|Walk").
#include <memory>
#include <string>
#include <vector>

#include "talking/DinoAI.h"

class MicroAI : public DinoAI {
 public:
  std::shared_ptr<engine::AudioClip> Troo1;
  std::shared_ptr<engine::AudioClip> Troo2;
  std::shared_ptr<engine::AudioClip> Troo3;
  std::shared_ptr<engine::AudioClip> Troo4;
  std::shared_ptr<engine::AudioClip> Troo5;
  std::shared_ptr<engine::AudioClip> Troo6;
  std::shared_ptr<engine::AudioClip> Bite;
  std::shared_ptr<engine::AudioClip> Idlecarn;
  std::shared_ptr<engine::AudioClip> Smallstep;
  std::shared_ptr<engine::AudioClip> Swallow;

  MicroAI();
  void Update() override;

 protected:
  void SpeciesSounds() override;
  std::vector<Cue> SpeciesCues() const override;
};
