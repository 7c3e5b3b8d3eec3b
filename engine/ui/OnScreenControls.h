#pragma once
// Touch controls that feed the input layer like a gamepad: a virtual stick writing the
// axes "Horizontal" and "Vertical" (-1..1) and action buttons holding a named input
// button ("Action1" ... "Action5") while pressed. Each finger works on its own, so the
// stick and a button can be held together. Both let go when switched off.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class OnScreenStick : public Behaviour,
                      public IPointerDownHandler,
                      public IInitializePotentialDragHandler,
                      public IDragHandler,
                      public IPointerUpHandler {
 public:
  Ref<RectTransform> knob;     // moved with the finger; may be empty
  float movementRange = 50;    // canvas units from the centre at full deflection
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";

  Vector2 value() const { return value_; }
  bool held() const { return pointerId_ != kNone; }

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnDisable() override;

 private:
  static constexpr int kNone = -1000;
  void Move(Vector2 screen);
  void Write(Vector2 v);
  Vector2 value_;
  int pointerId_ = kNone;
};

class OnScreenButton : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  std::string buttonName = "Action1";
  bool held() const { return held_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnDisable() override;

 private:
  bool held_ = false;
};

}  // namespace engine
