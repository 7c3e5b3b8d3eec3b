#pragma once
// Shows a prop (at once or after DelayShowTime) with its sounds, and can fly the camera
// to it: after DelayTime to Movetarget over MoveCameraTime (moving or scaling a
// background with it), DelayBackTime later back over MoveCameraBackTime. Ends after
// MoveTime, or when the camera is back with IsHideAfterMove, and hands back.
#include "engine/core/Math.h"
#include "talking/BigActionPropScene.h"

class MoveItems2 : public BigActionPropScene {
 public:
  bool IsDelayShow = false;
  float DelayShowTime = 0;
  bool IsCameraMove = false;
  // DelayTime (shared): seconds before the camera sets off.
  engine::Ref<engine::GameObject> Movetarget;
  float MoveCameraTime = 1;
  float DelayBackTime = 1;
  float MoveCameraBackTime = 1;
  bool IsHideAfterMove = true;
  engine::Ref<engine::GameObject> BGTrans;
  bool IsBGMove = false, IsBGScale = false;
  engine::Vector3 MoveBGPos;
  engine::Vector3 ScaleBGSize{1, 1, 1};

  void Awake() override;
  void HandleMoveComplete(engine::Object* sender, int e) override;
  void HideChildItem() override;
  void ShowDelayed() { ShowItem(true); }
  bool HoldsCamera() const override { return cameraAway_; }

 private:
  engine::Coroutine CameraFlight();
  void PutBackground();
  bool cameraAway_ = false;
  engine::Vector3 bgStartPos_, bgStartScale_{1, 1, 1};
};
