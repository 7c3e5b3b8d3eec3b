#pragma once
// On a creature's foot: where the foot touches the terrain it leaves a footprint decal
// that goes away after a while. The trigger's forward points into the ground (down the
// leg); the probe starts a little above the foot, so a foot sunk into a slope still
// finds the surface, and the decal lies on the surface's normal.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace engine {
class Collider;
}

class FootStepTrigger : public engine::Behaviour {
 public:
  engine::Prefab stepMark;  // empty: this object itself is placed and removed
  float timeToDestroy = 6;

  void Awake() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  int stepLayer = 0;
};
