/*
 * Adds sounds along a route and passes HideChildItem to the closing turn as its callback.
 */
#include "talking/MoveRaptor2Five.h"

void MoveRaptor2Five::OnPointChanged(int point) {
  if (point == 9) PlayAudio(Audio_2);
  else if (point == 12) PlayAudio(Audio_3);
  else if (point == 15) PlayAudio(Audio_4);
}

void MoveRaptor2Five::PathOneEnd() {
  TurnToStartPos(1, [this] { HideChildItem(); });
}
