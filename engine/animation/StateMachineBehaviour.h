#pragma once
// Behaviours attached to animator states. Each animator gets its own instances (a
// behaviour may keep state between entries, as a "never the same variant twice" picker
// does). Game code registers a factory per type name with the engine's AnimationSystem
// before the animators that use it first run; a controller naming an unregistered type
// logs an error and the state plays without it.
//
// Timing, per layer and frame: a state's OnStateEnter runs when a transition into it
// starts (or when it becomes current without one), OnStateUpdate every frame while it
// is current or the destination of a running transition, and OnStateExit when the
// transition away from it completes. The callbacks run inside the animation phase,
// after Update and before LateUpdate; they may set parameters of the animator.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/animation/AnimatorController.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
};

using StateBehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>(const StateBehaviourParams&)>;

class StateBehaviourRegistry {
 public:
  void Register(const std::string& typeName, StateBehaviourFactory factory) { factories_[typeName] = std::move(factory); }
  bool Contains(const std::string& typeName) const { return factories_.count(typeName) != 0; }
  // Null when the type is unknown.
  std::unique_ptr<StateMachineBehaviour> Create(const StateBehaviourEntry& entry) const;

 private:
  std::map<std::string, StateBehaviourFactory> factories_;
};

}  // namespace engine
