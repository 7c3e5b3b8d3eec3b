/*
 * Holds "Action5_Run" on the dinosaur's animator for the length of the route, and ends on a 3 s
 * timer instead of the turn's callback.
 */
#include "talking/MoveParaFive.h"

#include "engine/animation/Animator.h"
#include "talking/PlayerAniController.h"

void MoveParaFive::Awake() { Expose("HideChildItem", &MoveParaFive::HideChildItem); }

void MoveParaFive::Start() {
  // An animator that is already set wins over the one from playerControl.
  if (!PlayerAni && playerControl) PlayerAni = playerControl->playerAni;
  BigActionPathScene::Start();
}

void MoveParaFive::BeginPerformance() {
  StartClipsByDelay(false);
  if (PlayerAni) PlayerAni->SetBool("Action5_Run", true);
}

void MoveParaFive::PathOneEnd() {
  if (PlayerAni) PlayerAni->SetBool("Action5_Run", false);
  TurnToStartPos(1, {});
  Invoke("HideChildItem", 3);
}
