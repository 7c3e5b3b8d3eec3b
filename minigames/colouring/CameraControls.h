#pragma once
// Pan and zoom of the painting view: an orthographic camera the player zooms with a
// pinch, the wheel or held buttons, and drags within limits that grow with the zoom.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

class CameraZoom : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> targetCamera;
  engine::Vector2 cameraScope{2, 5};
  float speed = 5;
  bool enableWheelZoom = true;

  static bool zoomStartedBefore;
  static bool isCameraZooming;
  static bool isRunning;
  static float currentOrthographicSize;
  static float initialOrthographicSize;
  static bool zoomInPress;
  static bool zoomOutPress;
  static float factor;

  static void ZoomIn(float value);
  static void ZoomOut(float value);
  static void ResetZoom();
  void OnZoomInPress();
  void OnZoomInPressRelease();
  void OnZoomOutPress();
  void OnZoomOutPressRelease();

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  static void ResetStatics();

 private:
  engine::Vector2 touchZero_, touchOne_;
  bool twoTouchesOrMoreDetected_ = false;
  float currentDistance_ = 0;
  float initialDistance_ = 0;
  float offset_ = 0;
};

class CameraDrag : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> targetCamera;
  float speed = 10;

  static bool touchBegan;
  static bool isRunning;
  static bool isCameraDraging;
  static bool isCameraMoved;

  void TouchRelease();
  engine::Vector3 GetTargetPosition() const { return targetCameraPosition_; }
  engine::Vector2 xClamp() const { return xClamp_; }
  engine::Vector2 yClamp() const { return yClamp_; }

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  static void ResetStatics();

 private:
  engine::Vector3 TouchPoint(engine::Vector2 screen) const;
  void TouchBegin(engine::Vector2 screen);
  void TouchMove(engine::Vector2 screen);

  engine::Vector3 currentTouchPosition_, previousTouchPosition_, firstTouchPosition_, offset_;
  engine::Vector3 targetCameraPosition_;
  engine::Vector2 xClamp_, yClamp_;
  float maxSpeed_ = 10;
  float initialOrthographicSize_ = 5;
  engine::Vector3 initialCameraPosition_;
  engine::Vector3 pressCameraPosition_;
  bool rightClickBegan_ = false;
};

// Shows the picture canvas as the camera sees it: the picture area is scaled by the
// zoom and shifted against the camera's position.
class CanvasCameraView : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> viewCamera;
  float referenceSize = 5;
  float canvasUnitsPerWorldUnit = 48;
  void LateUpdate() override;
};
