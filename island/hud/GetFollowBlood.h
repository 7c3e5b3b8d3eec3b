#pragma once
// On a computer-driven dinosaur: owns its floating health bar (made on its first frame
// by the HUD's BloodProgressControl), hides it at death, shows it again when the
// dinosaur comes into view, and takes it along when the dinosaur goes.
#include "creature/WalkSceneLink.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}
class EnergyBarFollow;

class GetFollowBlood : public FollowBloodLink {
 public:
  engine::Ref<engine::Transform> Parent;  // what the bar follows; empty: this object
  engine::Vector3 Offset{0, 3, 0};

  void Start() override;
  void OnBecameVisible() override;
  void OnDestroy() override;

  void SetBloodProgress(float Percent) override;
  void Dead() override;
  EnergyBarFollow* bar() const { return BloodFollow.get(); }

 private:
  engine::Ref<EnergyBarFollow> BloodFollow;
};
