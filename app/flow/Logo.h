#pragma once
// The logo scene: stays `sleepTime` seconds, then loads the next scene of the start chain.
#include <string>

#include "engine/core/Behaviour.h"

class Logo : public engine::Behaviour {
 public:
  float sleepTime = 5;
  std::string nextSceneName;

  void Awake() override;
  void Start() override;
  void LoadScene();
};
