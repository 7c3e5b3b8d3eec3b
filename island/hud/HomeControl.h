#pragma once
// The home: a trigger zone that heals the player's dinosaur while it stands in it. The
// first entry of a run (the dinosaur starts there) heals nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class Collider;
class ParticleSystem;
}  // namespace engine
class shared;

class HomeControl : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> AudioSet;
  engine::Ref<engine::ParticleSystem> ParticleSet;
  bool IsParticleLoop = false;
  bool IsFirstEnter = true;

  HomeControl();
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void AddBlood();

 private:
  void StopHealing();
  engine::Ref<shared> playerShared;
};
