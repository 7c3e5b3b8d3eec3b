/*
 * Turns named calls into one-shot sounds on the walk HUD's audio source; with no HUD instance or
 * no clip set, nothing is heard.
 */
#include "island/hud/PlaySoundCall.h"

#include "engine/core/Log.h"
#include "island/hud/UIWalkScene.h"

using namespace engine;

namespace {
void Play(const std::shared_ptr<AudioClip>& clip) {
  if (UIWalkScene::Instance) UIWalkScene::Instance->PlaySound(clip, true);
}
}  // namespace

PlaySoundCall::PlaySoundCall() {
  // The strings are the names callers use, so they must stay equal to those in the animation
  // events.
  Expose("PlayMoveSound", &PlaySoundCall::PlayMoveSound);
  Expose("PlayHowlingSound", &PlaySoundCall::PlayHowlingSound);
  Expose("PlayDeadSound", &PlaySoundCall::PlayDeadSound);
  Expose("PlayAttackSound", &PlaySoundCall::PlayAttackSound);
  Expose("PlayDefend", &PlaySoundCall::PlayDefend);
}

void PlaySoundCall::PlayMoveSound() {
  // Only the move sound has a switch, and it starts off.
  if (MovePlay) Play(MoveAudio);
}
void PlaySoundCall::PlayHowlingSound() { Play(HowlingSound); }
void PlaySoundCall::PlayDeadSound() {
  Log::Info("Dead Sound Call");
  Play(DeadAudio);
}
void PlaySoundCall::PlayAttackSound() { Play(AttackAudio); }
void PlaySoundCall::PlayDefend() { Play(DefendAudio); }
