#pragma once
// The engine's animation service: steps every live Animator once per frame in the
// animation phase (after Update, coroutines and invokes; before LateUpdate), and holds
// the registry of state-behaviour types that controllers name.
#include <vector>

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Engine.h"

namespace engine {

class Animator;

class AnimationSystem final : public EngineSystem {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(engine) {}

  StateBehaviourRegistry& behaviours() { return behaviours_; }

  // Called by Animator::OnEnable / OnDisable. Safe while the system is stepping: an
  // animator disabled by an event callback is skipped, one enabled starts next frame.
  void Register(Animator* animator);
  void Unregister(Animator* animator);
  int animatorCount() const;

  void OnAnimate() override;

 private:
  Engine& engine_;
  StateBehaviourRegistry behaviours_;
  std::vector<Animator*> animators_;  // null slots are compacted after a step
  bool stepping_ = false;
  bool holes_ = false;
};

}  // namespace engine
