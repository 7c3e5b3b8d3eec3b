/*
 * Interrupts a route with two timed performances, each pausing first and leaving the restart to a
 * delayed ResumeMove.
 */
#include "talking/MoveRaptor2Four.h"

// Invoke looks ResumeMove up by this name; without it the route would stay paused.
void MoveRaptor2Four::Awake() { Expose("ResumeMove", &MoveRaptor2Four::ResumeMove); }

void MoveRaptor2Four::OnPointChanged(int point) {
  if (point == 9) {
    PauseRoute();
    SetTrigger("Action4_1");
    PlayAudio(Audio_2);
    Invoke("ResumeMove", 1);
  } else if (point == 15) {
    PauseRoute();
    PlayAudio(Audio_3);
    SetTrigger("Action4_2");
    SetBool("Action4_end", false);
    Invoke("ResumeMove", 2);
  }
}

void MoveRaptor2Four::ResumeMove() { ResumeRoute(); }

void MoveRaptor2Four::PathOneEnd() {
  SetBool("Action4_end", true);
  HideChildItem();
}
