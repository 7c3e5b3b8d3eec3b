#pragma once
// Drinking-water objects at designer-chosen points, replaced when they are used up.
// One per scene, published in `Instance` while it lives.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

class RandomWater : public engine::Behaviour {
 public:
  static engine::Ref<RandomWater> Instance;
  engine::Prefab WaterTemplate;                // one drinking-water object
  std::vector<engine::Vector3> RandomPoint;    // candidate places
  std::vector<bool> HaveWater;                 // places that already hold water; read only
  std::vector<engine::Ref<engine::GameObject>> Waters;  // the water objects placed now

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // A water object was used up: it goes, and when one or none remain two more come.
  void DestroyCall(engine::GameObject* water);

 private:
  void PlaceTwo(const engine::Vector3* dried);
};
