/*
 * Its own code shows the prop until the MoveTime timer fires; another code hides it early, judged
 * by whether the prop is shown and not by IsMove.
 */
#include "talking/MoveItems.h"

void MoveItems::Awake() { Expose("HideChildItem", &MoveItems::HideChildItem); }

void MoveItems::HandleMoveComplete(engine::Object*, int e) {
  if (e == CurrentAniType) {
    if (IsMove) return;
    IsMove = true;
    RestoreCamera(true);
    ShowItem(true);
    Invoke("HideChildItem", MoveTime);
    return;
  }
  if (ItemShown()) HideChildItem();
}

void MoveItems::HideChildItem() {
  StopRoutines();
  HideItem();
  IsMove = false;
}
