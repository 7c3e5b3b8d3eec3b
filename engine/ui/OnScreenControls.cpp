/*
 * Translates pointer events into input axes and named buttons. The stick follows one pointer id
 * from press to release, and Write keeps its value, axes and knob in agreement. Disabling a
 * control releases whatever it still holds.
 */
#include "engine/ui/OnScreenControls.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace engine {

void OnScreenStick::Write(Vector2 v) {
  value_ = v;
  InputState& in = gameObject()->engine().System<InputState>();
  in.SetAxis(horizontalAxis, v.x);
  in.SetAxis(verticalAxis, v.y);
  if (RectTransform* k = knob.get()) k->anchoredPosition = v * movementRange;
}

void OnScreenStick::Move(Vector2 screen) {
  RectTransform* rt = RectTransform::Of(gameObject());
  if (!rt->laidOut() || movementRange <= 0) return;
  // Measured from the rect's centre, wherever the pivot is.
  Vector2 d = rt->ScreenToLocal(screen) - rt->rect().center();
  float m = d.magnitude();
  // Limits the length but keeps the direction: with range 50, an offset of (60, 80) becomes (30,
  // 40) and is written as (0.6, 0.8).
  if (m > movementRange) d = d * (movementRange / m);
  Write(d / movementRange);
}

void OnScreenStick::OnPointerDown(PointerEventData& e) {
  // The first finger owns the stick until it lifts.
  if (pointerId_ != kNone && pointerId_ != e.pointerId) return;
  pointerId_ = e.pointerId;
  Move(e.position);
}

// Lets small movements steer the stick without first crossing the drag threshold.
void OnScreenStick::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void OnScreenStick::OnDrag(PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  Move(e.position);
}

void OnScreenStick::OnPointerUp(PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  pointerId_ = kNone;
  Write({});
}

void OnScreenStick::OnDisable() {
  // A stick hidden while held must not leave the player walking.
  if (pointerId_ != kNone || value_.x != 0 || value_.y != 0) {
    pointerId_ = kNone;
    Write({});
  }
}

void OnScreenButton::OnPointerDown(PointerEventData&) {
  held_ = true;
  gameObject()->engine().System<InputState>().SetButton(buttonName, true);
}

void OnScreenButton::OnPointerUp(PointerEventData&) {
  // After OnDisable has released the button, a late pointer-up does not write to it again.
  if (!held_) return;
  held_ = false;
  gameObject()->engine().System<InputState>().SetButton(buttonName, false);
}

void OnScreenButton::OnDisable() {
  if (!held_) return;
  held_ = false;
  gameObject()->engine().System<InputState>().SetButton(buttonName, false);
}

}  // namespace engine
