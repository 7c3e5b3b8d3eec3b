#pragma once
// The wandering talking dinosaur with the footsteps, voice and eating sounds of the
// Protoceratops (states as in "Proto|Walk").
#include <memory>
#include <string>
#include <vector>

#include "talking/DinoAI.h"

class ProtoAI : public DinoAI {
 public:
  std::shared_ptr<engine::AudioClip> Chew;
  std::shared_ptr<engine::AudioClip> Proto1;
  std::shared_ptr<engine::AudioClip> Proto2;
  std::shared_ptr<engine::AudioClip> Proto3;
  std::shared_ptr<engine::AudioClip> Proto4;
  std::shared_ptr<engine::AudioClip> Idleherb;
  std::shared_ptr<engine::AudioClip> Smallstep;
  std::shared_ptr<engine::AudioClip> Sniff2;
  std::shared_ptr<engine::AudioClip> Slip;

  ProtoAI();
  void Update() override;

 protected:
  void SpeciesSounds() override;
  std::vector<Cue> SpeciesCues() const override;
};
