#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"

namespace engine {

void AnimationSystem::Register(Animator* animator) {
  if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end()) animators_.push_back(animator);
}

void AnimationSystem::Unregister(Animator* animator) {
  auto it = std::find(animators_.begin(), animators_.end(), animator);
  if (it == animators_.end()) return;
  if (stepping_) {
    *it = nullptr;
    holes_ = true;
  } else {
    animators_.erase(it);
  }
}

int AnimationSystem::animatorCount() const {
  return static_cast<int>(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::OnAnimate() {
  const TimeState& time = engine_.time();
  stepping_ = true;
  // Animators enabled during the step are appended; they wait for the next frame.
  size_t count = animators_.size();
  for (size_t i = 0; i < count; ++i) {
    Animator* a = animators_[i];
    if (!a) continue;
    // A crowd too big for the caches: the animator two ahead fetches its own state,
    // the next one its bones, while this one runs.
    if (i + 2 < count && animators_[i + 2]) animators_[i + 2]->PrefetchOwnState();
    if (i + 1 < count && animators_[i + 1]) animators_[i + 1]->PrefetchBones();
    a->Update(a->updateMode == AnimatorUpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
  }
  stepping_ = false;
  if (holes_) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    holes_ = false;
  }
}

}  // namespace engine
