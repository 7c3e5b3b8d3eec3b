/*
 * Plays a route performance with one attack on the way.
 */
#include "talking/MoveProto2.h"

void MoveProto2::BeginPerformance() {
  // Lowers the flag that PathOneEnd raised in the previous run.
  SetBool("Action2_End", false);
  PlayAudio(Audio_1);
}

void MoveProto2::OnPointChanged(int point) {
  if (point != 6) return;
  SetTrigger("Action2_Attack");
  PlayAudio(Audio_2);
}

void MoveProto2::PathOneEnd() {
  SetBool("Action2_End", true);
  TurnToStartPos(1, [this] { HideChildItem(); });
}
