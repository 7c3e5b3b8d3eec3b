/*
 * Runs a prop, its sounds and an optional camera flight side by side from one code. The flight is
 * a coroutine and the end of the show a timer, so either may finish first; cameraAway_ tells the
 * cleanup whether the view and background must be put back. A different code cuts the show short
 * without going through the base class's ending.
 */
#include "talking/MoveItems2.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

void MoveItems2::Awake() {
  Expose("HideChildItem", &MoveItems2::HideChildItem);
  Expose("ShowDelayed", &MoveItems2::ShowDelayed);
}

void MoveItems2::HandleMoveComplete(Object*, int e) {
  if (e == CurrentAniType) {
    if (IsMove) return;
    IsMove = true;
    StartClipsByDelay(true);
    if (IsDelayShow) Invoke("ShowDelayed", DelayShowTime);
    else ShowItem(true);
    Invoke("HideChildItem", MoveTime);
    if (IsCameraMove && Movetarget) StartCoroutine(CameraFlight());
    return;
  }
  if (!IsMove) return;
  StopRoutines();
  IsMove = false;
  HideItem();
  // Must come before the flag is cleared: PutBackground does nothing once cameraAway_ is false.
  PutBackground();
  cameraAway_ = false;
  RestoreCamera(true);
}

Coroutine MoveItems2::CameraFlight() {
  co_await WaitForSeconds(DelayTime);
  GameObject* cam = CameraObject();
  // Tested again because the camera or the target may have gone during the wait.
  if (!cam || !Movetarget) co_return;
  TweenSystem& tweens = TweenSystem::Current();
  cameraAway_ = true;
  TweenSettings there;
  there.duration = MoveCameraTime;
  tweens.MoveTo(cam, Movetarget->transform()->position(), there);
  tweens.RotateTo(cam, Movetarget->transform()->rotation(), there);
  if (BGTrans) {
    // Saved afresh on each flight, for both the way back and an early end.
    bgStartPos_ = BGTrans->transform()->position();
    bgStartScale_ = BGTrans->transform()->localScale();
    if (IsBGMove) tweens.MoveTo(BGTrans.get(), MoveBGPos, there);
    if (IsBGScale) tweens.ScaleTo(BGTrans.get(), ScaleBGSize, there);
  }
  // Counts from the start of the outward flight: with the defaults the camera turns back after 1 +
  // 1 = 2 s.
  co_await WaitForSeconds(MoveCameraTime + DelayBackTime);
  TweenSettings back;
  back.duration = MoveCameraBackTime;
  tweens.MoveTo(cam, cameraStartPos_, back);
  tweens.RotateTo(cam, cameraStartRot_, back);
  if (BGTrans) {
    if (IsBGMove) tweens.MoveTo(BGTrans.get(), bgStartPos_, back);
    if (IsBGScale) tweens.ScaleTo(BGTrans.get(), bgStartScale_, back);
  }
  co_await WaitForSeconds(MoveCameraBackTime);
  cameraAway_ = false;
  if (IsHideAfterMove) HideChildItem();
}

void MoveItems2::PutBackground() {
  if (!BGTrans || !cameraAway_) return;
  // A tween still running would carry the background off the restored pose.
  TweenSystem::Current().Kill(BGTrans.get());
  BGTrans->transform()->SetPosition(bgStartPos_);
  BGTrans->transform()->SetLocalScale(bgStartScale_);
}

void MoveItems2::HideChildItem() {
  StopRoutines();
  HideItem();
  // Ending on time while the camera is still out would leave the view on the prop.
  if (cameraAway_) {
    PutBackground();
    RestoreCamera(true);
    cameraAway_ = false;
  }
  // The cleanup above runs in any case, but the base class's ending only while a show is on.
  if (!IsMove) return;
  BigActionScene::HideChildItem();
}
