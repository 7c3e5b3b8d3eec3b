#include "talking/MoveItems3.h"

void MoveItems3::Awake() { Expose("HideChildItem", &MoveItems3::HideChildItem); }

void MoveItems3::HandleMoveComplete(engine::Object*, int e) {
  if (e == CurrentAniType) {
    if (IsMove) return;
    IsMove = true;
    StartClipsByDelay(false);
    ShowItem(false);
    Invoke("HideChildItem", MoveTime);
    return;
  }
  // A prop that answers a touch code stays through the other touches.
  if (CurrentAniType > 5 || !IsMove) return;
  StopRoutines();
  IsMove = false;
  HideItem();
  RestoreCamera(true);
}

void MoveItems3::HideChildItem() {
  StopRoutines();
  HideItem();
  BigActionScene::HideChildItem();
}
