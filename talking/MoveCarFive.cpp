/*
 * Adds the later sounds at waypoints 5 and 11, and registers the first one by name for its delayed
 * call.
 */
#include "talking/MoveCarFive.h"

void MoveCarFive::Awake() { Expose("DelayPlaySound", &MoveCarFive::DelayPlaySound); }

void MoveCarFive::OnPointChanged(int point) {
  if (point == 5) PlayAudio(Audio_2);
  else if (point == 11) PlayAudio(Audio_3);
}
