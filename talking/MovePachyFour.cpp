#include "talking/MovePachyFour.h"

void MovePachyFour::Awake() { Expose("StartPathTwo", &MovePachyFour::StartPathTwo); }

void MovePachyFour::BeginPerformance() {
  SetBool("Action4_End", false);
  SetBool("Action4_Attack", false);
  StartClipsByDelay(true);
}

void MovePachyFour::PathOneEnd() {
  SetBool("Action4_Attack", true);
  Invoke("StartPathTwo", 2.6f);
}

void MovePachyFour::StartPathTwo() {
  StartRoute(Path_2.get(), MoveTime2, DelayTime2, [this] { PathTwoEnd(); });
}

void MovePachyFour::PathTwoEnd() {
  SetBool("Action4_End", true);
  // The dinosaur's advertisement step runs once per performance: here, as the route
  // ends; the turn home only finishes the picture.
  HideChildItem();
  TurnToStartPos(1, {});
}
