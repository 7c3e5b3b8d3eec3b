/*
 * Places a camera on a ring around a smoothed copy of the followed position. LateUpdate moves that
 * copy, focus_, toward the target, and Place then limits both axes before GoalPosition reads them.
 * The first placement goes through Snap, so the camera never glides in from a default focus.
 */
#include "engine/camerarig/FreeLookCamera.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

void CameraAxis::Limit() {
  if (maxValue <= minValue) {
    value = minValue;
    return;
  }
  if (wrap) {
    float span = maxValue - minValue;
    // With -180..180, a heading of 190 gives Repeat(370, 360) = 10, so it becomes -170.
    value = minValue + Mathf::Repeat(value - minValue, span);
  } else {
    value = Mathf::Clamp(value, minValue, maxValue);
  }
}

FreeLookCamera::Orbit FreeLookCamera::OrbitAt(float y) const {
  y = Mathf::Clamp01(y);
  const Orbit& lo = y < 0.5f ? bottomRig : middleRig;
  const Orbit& hi = y < 0.5f ? middleRig : topRig;
  // Each half of the range is stretched to 0..1: y = 0.75 gives t = 0.5, halfway from middle to
  // top.
  float t = y < 0.5f ? y * 2 : (y - 0.5f) * 2;
  return {Mathf::LerpUnclamped(lo.height, hi.height, t) * scale, Mathf::LerpUnclamped(lo.radius, hi.radius, t) * scale};
}

Vector3 FreeLookCamera::GoalPosition() const {
  Orbit o = OrbitAt(yAxis.value);
  // Heading 0 puts the camera behind a target that faces +Z.
  Vector3 offset = Quaternion::Euler(0, xAxis.value, 0) * Vector3{0, o.height, -o.radius};
  Vector3 p = focus_ + offset;
  if (groundHeight) p.y = std::max(p.y, groundHeight(p) + groundClearance);
  return p;
}

void FreeLookCamera::Start() { Snap(); }

void FreeLookCamera::Snap() {
  if (follow) focus_ = follow->position();
  placed_ = true;
  Place();
}

void FreeLookCamera::LateUpdate() {
  if (!follow) return;
  if (!placed_) {
    Snap();
    return;
  }
  float dt = Time::deltaTime();
  Vector3 target = follow->position();
  if (positionDamping <= 0 || dt <= 0) {
    focus_ = dt <= 0 ? focus_ : target;
  } else {
    // The exponential makes the smoothing independent of frame rate: two steps of dt/2 close as
    // much of the gap as one of dt.
    focus_ = Vector3::LerpUnclamped(focus_, target, 1 - std::exp(-dt / positionDamping));
  }
  Place();
}

void FreeLookCamera::Place() {
  xAxis.Limit();
  yAxis.Limit();
  Transform* t = transform();
  t->SetPosition(GoalPosition());
  t->LookAt(focus_ + Vector3{0, lookHeight * scale, 0});
}

}  // namespace engine
