#pragma once
// The first scene: settles the microphone permission question, then moves on.
#include <string>

#include "engine/core/Behaviour.h"

class StartScreen : public engine::Behaviour {
 public:
  std::string FirstLevel;
  bool canRequestMicrophone = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void DelayLoad();
};
