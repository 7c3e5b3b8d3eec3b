#pragma once
// The chain of map points: one is revealed at a time ("CurrentPoint"); reaching it pays
// and reveals the next, and after the last the chain starts again from the first.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

class PointShowControl : public engine::Behaviour {
 public:
  static engine::Ref<PointShowControl> Instance;
  std::vector<engine::Ref<engine::GameObject>> Points;

  void Awake() override;
  void Start() override;
  void UpdatePoints();

 private:
  void Reveal();
};
