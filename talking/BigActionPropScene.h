#pragma once
// A big action that shows a prop (an object with its own animation) for a while, with
// its sounds and, for some, a camera flight to it and back. The camera's pose when the
// scene starts is where it is put back.
#include "engine/core/Math.h"
#include "talking/BigActionScene.h"

namespace engine {
class Animator;
class Camera;
}

class BigActionPropScene : public BigActionScene {
 public:
  engine::Ref<engine::GameObject> ChildItem;
  engine::Ref<engine::Animator> ChildAni;  // "Play" starts the prop's animation
  float MoveTime = 10;                     // seconds the prop is shown

  void Start() override;
  // While true the performance has the camera to itself (it is flying it somewhere).
  virtual bool HoldsCamera() const { return false; }

 protected:
  void ShowItem(bool play);
  void HideItem();
  bool ItemShown() const;
  // Kills the camera's moves and puts it back where it stood when the scene started
  // (its rotation too when `withRotation`).
  void RestoreCamera(bool withRotation);
  engine::GameObject* CameraObject() const;

  engine::Vector3 cameraStartPos_;
  engine::Quaternion cameraStartRot_;
  bool haveCameraPose_ = false;
};
