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

std::vector<AnimatorBindingPtr> AnimationSystem::Bindings(const AnimatorControllerPtr& controller,
                                                          const AnimationClipLibraryPtr& clips) {
  // Bindings of rigs no longer in the scene go; the rest are few (one per rig and
  // controller), so a plain search does.
  std::erase_if(bindings_, [](const std::weak_ptr<const AnimatorBinding>& w) { return w.expired(); });
  std::vector<AnimatorBindingPtr> out;
  for (const auto& w : bindings_)
    if (AnimatorBindingPtr b = w.lock(); b && b->MadeFrom(controller, clips)) out.push_back(std::move(b));
  return out;
}

void AnimationSystem::AddBinding(const AnimatorBindingPtr& binding) { bindings_.push_back(binding); }

void AnimationSystem::OnAnimate() {
  const TimeState& time = engine_.time();
  stepping_ = true;
  // Animators enabled during the step are appended; they wait for the next frame.
  size_t count = animators_.size();
  for (size_t i = 0; i < count; ++i) {
    Animator* a = animators_[i];
    if (!a) continue;
    // A crowd too big for the caches: the animators ahead fetch their data a link of
    // its pointer chain at a time while this one runs.
    if (i + 3 < count && animators_[i + 3]) animators_[i + 3]->PrefetchSelf();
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
