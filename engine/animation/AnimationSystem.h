#pragma once
// The engine's animation service: steps every live Animator once per frame in the
// animation phase (after Update, coroutines and invokes; before LateUpdate), and holds
// the registry of state-behaviour types that controllers name.
#include <vector>

#include "engine/animation/AnimatorBinding.h"
#include "engine/animation/AnimatorController.h"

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

  // The bindings animators made, kept while some animator uses one, so the next animator
  // of the same rig takes one instead of making its own.
  std::vector<AnimatorBindingPtr> Bindings(const AnimatorControllerPtr& controller,
                                           const AnimationClipLibraryPtr& clips);
  void AddBinding(const AnimatorBindingPtr& binding);
  // The pose buffers an animator blends in: only a scratch of its evaluation, so every
  // animator uses the same two and they stay in the caches across a crowd.
  std::vector<BonePose>& poseScratch(int which) { return poseScratch_[which]; }

 private:
  Engine& engine_;
  StateBehaviourRegistry behaviours_;
  std::vector<Animator*> animators_;  // null slots are compacted after a step
  bool stepping_ = false;
  bool holes_ = false;
  std::vector<std::weak_ptr<const AnimatorBinding>> bindings_;
  std::vector<BonePose> poseScratch_[2];
};

}  // namespace engine
