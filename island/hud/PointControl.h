#pragma once
// One map point: entering it plays its effects, makes its touch point tappable and, the
// first time in a run, pays coins and reveals the next point.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class Collider;
class GameObject;
class ParticleSystem;
}  // namespace engine
class TouchPoint;

class PointControl : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> AudioLoopSet, AudioShotSet;
  engine::Ref<engine::GameObject> ParticleParent;
  engine::Ref<engine::ParticleSystem> ParticleSet;
  bool IsParticleLoop = false;
  bool IsParticleHide = false;
  engine::Ref<TouchPoint> PointClickSet;
  engine::Ref<engine::GameObject> NavigationEle;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void ShowNavigationEle();
  bool paidOut() const { return HaveEnterBefore; }

 private:
  bool HaveEnterBefore = false;
};
