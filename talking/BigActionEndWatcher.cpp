#include "talking/BigActionEndWatcher.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "talking/BigActionScene.h"
#include "talking/PlayerAniController.h"

void BigActionEndWatcher::Start() {
  if (!dinosaur) dinosaur = gameObject()->GetComponent<PlayerAniController>();
  if (!animator) animator = gameObject()->GetComponent<engine::Animator>();
}

void BigActionEndWatcher::LateUpdate() {
  if (!animator || !dinosaur) return;
  auto current = animator->GetCurrentAnimatorStateInfo(0);
  bool big = current.IsTag("BigAction") ||
             (animator->IsInTransition(0) && animator->GetNextAnimatorStateInfo(0).IsTag("BigAction"));
  // Only the end of the whole run of big-action states counts, not a hand-over from one
  // action to the next.
  // Actions whose performance hands back by itself are left to it, so the advertisement
  // step runs once per action.
  if (wasBig_ && !big && !BigActionScene::IsOwnedAction(dinosaur.get(), dinosaur->BigActionNumber)) {
    ++ends_;
    dinosaur->OnBigActionAnimationComplete();
  }
  wasBig_ = big;
}
