/*
 * Keeps "Action5_End" false during the run and raises it before the turn, whose callback ends the
 * action.
 */
#include "talking/MovePachyFive.h"

void MovePachyFive::BeginPerformance() {
  SetBool("Action5_End", false);
  StartClipsByDelay(true);
}

void MovePachyFive::PathOneEnd() {
  SetBool("Action5_End", true);
  TurnToStartPos(1, [this] { HideChildItem(); });
}
