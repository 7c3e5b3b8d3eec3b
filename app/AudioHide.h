#pragma once
// Switches its object off a fixed time after it was switched on (a pop-up that goes
// away by itself). Switching it on again restarts the full delay.
#include "engine/core/Behaviour.h"

class AudioHide : public engine::Behaviour {
 public:
  float DelayTime = 5;  // seconds of game time

  AudioHide();
  void OnEnable() override;
  void DelayHide();
};
