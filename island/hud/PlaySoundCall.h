#pragma once
// Sound calls for the walk scene's dinosaur model, raised by its animation events and
// played through the HUD.
#include <memory>

#include "engine/core/Behaviour.h"

namespace engine {
class AudioClip;
}

class PlaySoundCall : public engine::Behaviour {
 public:
  bool MovePlay = false;
  std::shared_ptr<engine::AudioClip> MoveAudio, HowlingSound, DeadAudio, AttackAudio, DefendAudio;

  PlaySoundCall();
  void PlayMoveSound();
  void PlayHowlingSound();
  void PlayDeadSound();
  void PlayAttackSound();
  void PlayDefend();
};
