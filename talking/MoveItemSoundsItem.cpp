/*
 * Its own code starts a timed show and another code ends it early; both ways out go through
 * HideChildItem, which stops what is pending before the base class finishes the action.
 */
#include "talking/MoveItemSoundsItem.h"

void MoveItemSoundsItem::Awake() { Expose("HideChildItem", &MoveItemSoundsItem::HideChildItem); }

void MoveItemSoundsItem::HandleMoveComplete(engine::Object*, int e) {
  if (e == CurrentAniType) {
    // A repeated code must not start a second timer and set of sounds.
    if (IsMove) return;
    IsMove = true;
    ShowItem(true);
    RestoreCamera(false);
    Invoke("HideChildItem", MoveTime);
    StartClipsByDelay(true);
    return;
  }
  if (IsMove) HideChildItem();
}

void MoveItemSoundsItem::HideChildItem() {
  StopRoutines();
  HideItem();
  BigActionScene::HideChildItem();
}
