#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Parasaurolophus (states as in "Para|Walk", with its rises and rise growls).
#include <memory>
#include <string>
#include <vector>

#include "talking/DinoAI.h"

class ParaAI : public DinoAI {
 public:
  std::shared_ptr<engine::AudioClip> Chew;
  std::shared_ptr<engine::AudioClip> Para1;
  std::shared_ptr<engine::AudioClip> Para2;
  std::shared_ptr<engine::AudioClip> Para3;
  std::shared_ptr<engine::AudioClip> Para4;
  std::shared_ptr<engine::AudioClip> Bite;
  std::shared_ptr<engine::AudioClip> Idleherb;
  std::shared_ptr<engine::AudioClip> Largestep;
  std::shared_ptr<engine::AudioClip> Medstep;
  std::shared_ptr<engine::AudioClip> Sniff2;

  ParaAI();
  void Update() override;

 protected:
  void SpeciesSounds() override;
  std::vector<Cue> SpeciesCues() const override;
};
