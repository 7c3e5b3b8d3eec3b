/*
 * Moves the painting camera and makes the picture canvas follow it. Touch, wheel and held-button
 * input in CameraZoom changes one shared static target size, which its LateUpdate limits and eases
 * the camera towards. CameraDrag turns pointer movement into a target position and reads that same
 * size to decide how far the camera may travel. The static flags connect the two, so a pinch is
 * not taken for a drag and a held zoom button pauses dragging. CanvasCameraView then turns the
 * camera's size and position into the canvas scale and offset.
 */
#include "minigames/colouring/CameraControls.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "minigames/colouring/PaintGameManager.h"

using namespace engine;

bool CameraZoom::zoomStartedBefore = false;
bool CameraZoom::isCameraZooming = false;
bool CameraZoom::isRunning = false;
float CameraZoom::currentOrthographicSize = 5;
float CameraZoom::initialOrthographicSize = 5;
bool CameraZoom::zoomInPress = false;
bool CameraZoom::zoomOutPress = false;
float CameraZoom::factor = 0.01f;

bool CameraDrag::touchBegan = false;
bool CameraDrag::isRunning = false;
bool CameraDrag::isCameraDraging = false;
bool CameraDrag::isCameraMoved = false;

void CameraZoom::ResetStatics() {
  zoomStartedBefore = isCameraZooming = isRunning = zoomInPress = zoomOutPress = false;
  currentOrthographicSize = initialOrthographicSize = 5;
  factor = 0.01f;
}
void CameraDrag::ResetStatics() { touchBegan = isRunning = isCameraDraging = isCameraMoved = false; }

namespace {
const bool kResetsRegistered = StaticResets::Add([] {
  CameraZoom::ResetStatics();
  CameraDrag::ResetStatics();
});

// Without a game manager this is false, so zoom and drag input both stand still.
bool PointerInShapeArea() {
  auto* gm = PaintShapes::GameManager::instance.get();
  return gm && gm->pointerInShapeArea;
}

// The share of the remaining distance to cover this frame. Speed 10 at 0.02 s gives 0.2; a slow
// frame of 0.2 s would give 2, and the cap at 1 makes it land on the target instead of
// overshooting.
float Fraction(float speed) {
  float t = speed * Time::smoothDeltaTime();
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}
}  // namespace

// ---- CameraZoom -----------------------------------------------------------------

void CameraZoom::ZoomIn(float value) { currentOrthographicSize -= factor * value * Time::deltaTime(); }
// A larger orthographic size shows more of the world, so zooming out adds. With factor 0.01 a
// value of 500 changes the target by 5 units per second; the limits are applied later, in
// LateUpdate.
void CameraZoom::ZoomOut(float value) { currentOrthographicSize += factor * value * Time::deltaTime(); }
void CameraZoom::ResetZoom() { currentOrthographicSize = initialOrthographicSize; }

// Dragging is paused while the button is held, and LateUpdate does the zooming for as long as the
// flag stays set.
void CameraZoom::OnZoomInPress() {
  zoomInPress = true;
  CameraDrag::isRunning = false;
}
void CameraZoom::OnZoomInPressRelease() {
  zoomInPress = false;
  CameraDrag::isRunning = true;
}
void CameraZoom::OnZoomOutPress() {
  zoomOutPress = true;
  CameraDrag::isRunning = false;
}
void CameraZoom::OnZoomOutPressRelease() {
  zoomOutPress = false;
  CameraDrag::isRunning = true;
}

void CameraZoom::Start() {
  zoomInPress = zoomOutPress = zoomStartedBefore = isCameraZooming = false;
  isRunning = true;
  // The camera's own size becomes both the current target and the size that ResetZoom returns to.
  float size = targetCamera ? targetCamera->orthographicSize : 5;
  currentOrthographicSize = initialOrthographicSize = size;
}

void CameraZoom::Update() {
  // Lifting the fingers ends a pinch wherever they are; a pinch that ended off the
  // picture would otherwise keep the next tap on it from painting.
  if (Input::touchCount() < 2) {
    // Forgetting the pinch makes the next one measure its own starting distance.
    twoTouchesOrMoreDetected_ = false;
    isCameraZooming = false;
  }
  if (!isRunning || !PointerInShapeArea()) return;
  if (Input::touchCount() >= 2) {
    // Stays set after the fingers lift, until CameraDrag sees the next single-finger move and
    // anchors a fresh drag there.
    zoomStartedBefore = true;
    isCameraZooming = true;
    touchZero_ = Input::GetTouch(0).position;
    touchOne_ = Input::GetTouch(1).position;
    currentDistance_ = (touchZero_ - touchOne_).magnitude();
    if (!twoTouchesOrMoreDetected_) {
      twoTouchesOrMoreDetected_ = true;
      initialDistance_ = currentDistance_;
    }
    // Positive when the fingers close, which zooms out: a distance going from 300 to 250 gives 50,
    // and 50 * 0.01 adds 0.5 to the size. The first frame of a pinch gives 0, so nothing jumps.
    offset_ = initialDistance_ - currentDistance_;
    if (offset_ != 0) {
      // The reference moves along each time, so only the step since the last change is added, not
      // the whole pinch again.
      initialDistance_ = currentDistance_;
      currentOrthographicSize += offset_ * factor;
    }
  }
  if (enableWheelZoom) {
    // Only the direction of the wheel counts, not how far it turned.
    float wheel = Input::mouseScrollDelta().y;
    if (wheel > 0) ZoomIn(1200);
    else if (wheel < 0) ZoomOut(1200);
  }
}

void CameraZoom::LateUpdate() {
  // Limits come before the easing, so the camera is not drawn towards a size outside the scope. A
  // held button adds its step below, after this, and is limited on the next frame.
  if (currentOrthographicSize < cameraScope.x) currentOrthographicSize = cameraScope.x;
  if (currentOrthographicSize > cameraScope.y) currentOrthographicSize = cameraScope.y;
  if (targetCamera) {
    float s = targetCamera->orthographicSize;
    targetCamera->orthographicSize = s + (currentOrthographicSize - s) * Fraction(speed);
  }
  if (zoomInPress) ZoomIn(500);
  else if (zoomOutPress) ZoomOut(500);
}

// ---- CameraDrag -----------------------------------------------------------------

void CameraDrag::Start() {
  touchBegan = isRunning = isCameraDraging = false;
  rightClickBegan_ = false;
  // TouchRelease halves speed, so the configured value is kept here to restore it on the next
  // press.
  maxSpeed_ = speed;
  if (targetCamera) {
    initialOrthographicSize_ = targetCamera->orthographicSize;
    initialCameraPosition_ = targetCamera->transform()->position();
    targetCameraPosition_ = initialCameraPosition_;
  }
}

Vector3 CameraDrag::TouchPoint(Vector2 screen) const {
  Camera* main = Camera::main();
  Camera* through = main ? main : targetCamera.get();
  if (!through) return {};
  Vector3 p = through->ScreenToWorldPoint({screen.x, screen.y, 0});
  // Rescales the point to the target camera's zoom. If the main camera has size 5 and the target
  // 2.5, the ratio is 0.5, so the same finger movement pans half as far when zoomed in.
  float ratio = targetCamera && through->orthographicSize != 0
                    ? targetCamera->orthographicSize / through->orthographicSize
                    : 1.0f;
  return {p.x * ratio, p.y * ratio, 0};
}

void CameraDrag::TouchBegin(Vector2 screen) {
  speed = maxSpeed_;
  touchBegan = true;
  Vector3 p = TouchPoint(screen);
  currentTouchPosition_ = previousTouchPosition_ = firstTouchPosition_ = p;
  Vector3 cam = targetCamera ? targetCamera->transform()->position() : Vector3{};
  // Remembers where the camera sits relative to the finger. With the finger at 3 and the camera at
  // 1 the offset is 2, and LateUpdate's target comes out as 3 - 0 - 2 = 1, so a press alone moves
  // nothing.
  offset_ = p - cam;
  offset_.z = 0;
}

void CameraDrag::TouchMove(Vector2 screen) {
  isCameraDraging = true;
  currentTouchPosition_ = previousTouchPosition_ = TouchPoint(screen);
}

void CameraDrag::TouchRelease() {
  rightClickBegan_ = false;
  isCameraDraging = false;
  touchBegan = false;
  // The target stays where it was, so LateUpdate keeps gliding to it, at half speed.
  speed = maxSpeed_ * 0.5f;
}

void CameraDrag::Update() {
  if (!targetCamera || !PointerInShapeArea()) return;
  Vector2 mouse{Input::mousePosition().x, Input::mousePosition().y};
  bool mouseDown = Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1);
  bool phone = Input::touchCount() > 0;
  if (phone ? Input::GetTouch(0).phase == TouchPhase::Began : mouseDown) {
    rightClickBegan_ = true;
    isRunning = true;
    // Shape::ReleaseAt refuses to paint while this is set, so each press starts as a possible tap.
    isCameraMoved = false;
    TouchBegin(phone ? Input::GetTouch(0).position : mouse);
    pressCameraPosition_ = targetCamera->transform()->position();
  } else if (isRunning) {
    if (phone) {
      if (Input::touchCount() == 1 && !CameraZoom::isCameraZooming) {
        Touch t = Input::GetTouch(0);
        if (t.phase == TouchPhase::Moved) {
          // The finger left over from a pinch is away from the old anchor; starting anew here
          // keeps the view from jumping.
          if (CameraZoom::zoomStartedBefore) {
            CameraZoom::zoomStartedBefore = false;
            TouchBegin(t.position);
          } else {
            TouchMove(t.position);
          }
        } else if (t.phase == TouchPhase::Ended && !CameraZoom::zoomStartedBefore && touchBegan) {
          TouchRelease();
        }
      }
    } else {
      if (Input::GetMouseButtonUp(0) || Input::GetMouseButtonUp(1)) {
        TouchRelease();
        isRunning = false;
      } else if (rightClickBegan_) {
        TouchMove(mouse);
      }
    }
  }
  Vector3 cam = targetCamera->transform()->position();
  Vector3 d = cam - pressCameraPosition_;
  d.z = 0;
  // Movement up to 0.05 world units still counts as a tap. Once set, the flag stays until the next
  // press, even if the camera comes back.
  if (!isCameraMoved && d.magnitude() > 0.05f) isCameraMoved = true;
}

void CameraDrag::LateUpdate() {
  if (!targetCamera) return;
  // The room to pan equals what the zoom has taken off the view's half height. From size 5 to 3, d
  // is 2, and 3 + 2 reaches the original edge again; at the initial size d is 0 and the camera is
  // held at the world origin.
  float d = std::fabs(initialOrthographicSize_ - CameraZoom::currentOrthographicSize);
  float aspect = targetCamera->aspect();
  xClamp_ = {-d * aspect, d * aspect};
  yClamp_ = {-d, d};
  // The press's world point minus the offset is the camera's position at the press,
  // moved against the finger.
  Vector3 target = firstTouchPosition_ - (currentTouchPosition_ - firstTouchPosition_) - offset_;
  Vector3 cam = targetCamera->transform()->position();
  targetCameraPosition_ = {target.x, target.y, cam.z};
  float f = Fraction(speed);
  float x = cam.x + (target.x - cam.x) * f;
  float y = cam.y + (target.y - cam.y) * f;
  auto clamp = [](float v, Vector2 r) { return v < r.x ? r.x : (v > r.y ? r.y : v); };
  x = clamp(x, xClamp_);
  y = clamp(y, yClamp_);
  if (touchBegan) {
    // Sitting on a limit re-anchors that axis, so moving back starts at once.
    if (x == xClamp_.x || x == xClamp_.y) {
      firstTouchPosition_.x = currentTouchPosition_.x;
      // With both points equal, the next target is current - (current - x) = x, the limit itself.
      // The exact comparison above works because clamp returns the bound unchanged.
      offset_.x = currentTouchPosition_.x - x;
    }
    if (y == yClamp_.x || y == yClamp_.y) {
      firstTouchPosition_.y = currentTouchPosition_.y;
      offset_.y = currentTouchPosition_.y - y;
    }
  }
  targetCamera->transform()->SetPosition({x, y, cam.z});
}

// ---- CanvasCameraView -----------------------------------------------------------

void CanvasCameraView::LateUpdate() {
  if (!viewCamera || viewCamera->orthographicSize <= 0) return;
  // Zooming in shrinks the camera size and enlarges the canvas: 5 / 2.5 gives scale 2.
  float scale = referenceSize / viewCamera->orthographicSize;
  Vector3 cam = viewCamera->transform()->position();
  transform()->SetLocalScale({scale, scale, 1});
  // The picture moves opposite to the camera. At scale 2 and 48 units per world unit, a camera at
  // x = 1 puts it at -96.
  RectTransform::Of(gameObject())->anchoredPosition = {-cam.x * canvasUnitsPerWorldUnit * scale,
                                                        -cam.y * canvasUnitsPerWorldUnit * scale};
}
