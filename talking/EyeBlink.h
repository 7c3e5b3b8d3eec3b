#pragma once
// Eyelid blinking of the talking dinosaur: every few seconds both eyes close for a
// moment through the head mesh's blink shapes. Sleep switches it off.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class SkinnedMeshRenderer;
}

class EyeBlink : public engine::Behaviour {
 public:
  bool enableBlink = true;
  engine::Ref<engine::SkinnedMeshRenderer> face;
  int leftShape = 5;
  int rightShape = 6;
  float minInterval = 2.5f;
  float maxInterval = 5.0f;
  float closedSeconds = 0.12f;

  void Start() override;
  void Update() override;
  bool eyesShut() const { return shut_; }

 private:
  void SetShut(bool shut);
  float next_ = 0;
  float openAt_ = 0;
  bool shut_ = false;
};
