#pragma once
// On the HUD canvas: makes the floating health bars from a template.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}
class EnergyBarFollow;

class BloodProgressControl : public engine::Behaviour {
 public:
  static engine::Ref<BloodProgressControl> Instance;
  engine::Prefab BloodProgress;  // the bar template; its root carries an EnergyBarFollow

  void Awake() override;
  EnergyBarFollow* GetBloodFollow(engine::Transform* target, const engine::Vector3& offset);
};
