/*
 * Keeps "Action3_End" false during the walk and raises it at the route's end; the action itself
 * finishes from the turn's callback.
 */
#include "talking/MoveAnky3.h"

void MoveAnky3::BeginPerformance() {
  SetBool("Action3_End", false);
  PlayAudio(Audio_1);
}

void MoveAnky3::OnPointChanged(int point) {
  if (point != 7) return;
  SetTrigger("Action3_Growl");
  PlayAudio(Audio_2);
}

void MoveAnky3::PathOneEnd() {
  SetBool("Action3_End", true);
  TurnToStartPos(1, [this] { HideChildItem(); });
}
