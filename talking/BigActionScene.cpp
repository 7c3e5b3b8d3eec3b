#include "talking/BigActionScene.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "talking/PlayerAniController.h"

using namespace engine;

void BigActionScene::OnDestroy() { UnsubscribeFromDinosaur(); }

void BigActionScene::SubscribeToDinosaur() {
  if (!playerControl || subscribed_) return;
  playerControl->MoveComplete.Add(this, &BigActionScene::HandleMoveComplete);
  subscribed_ = true;
}

void BigActionScene::UnsubscribeFromDinosaur() {
  if (playerControl && subscribed_) playerControl->MoveComplete.Remove(this, &BigActionScene::HandleMoveComplete);
  subscribed_ = false;
}

void BigActionScene::HideChildItem() {
  IsMove = false;
  if (!playerControl) return;
  ++handBacks_;
  playerControl->OnBigActionAnimationComplete();
}

bool BigActionScene::IsOwnedAction(const PlayerAniController* dinosaur, int action) {
  Engine* engine = Engine::Current();
  if (!engine || !dinosaur) return false;
  for (GameObject* go : engine->objects()) {
    if (!go || !go->activeInHierarchy()) continue;
    for (BigActionScene* s : go->GetComponents<BigActionScene>())
      if (s->enabled() && s->playerControl == dinosaur && s->CurrentAniType == action && s->HandsBack()) return true;
  }
  return false;
}

Animator* BigActionScene::DinoAnimator() const { return playerControl ? playerControl->playerAni.get() : nullptr; }

void BigActionScene::SetBool(const std::string& name, bool value) const {
  if (Animator* a = DinoAnimator()) a->SetBool(name, value);
}

void BigActionScene::SetTrigger(const std::string& name) const {
  if (Animator* a = DinoAnimator()) a->SetTrigger(name);
}

void BigActionScene::PlayAudio(const ClipPtr& clip) const {
  if (playerControl) playerControl->PlayAudio(clip, false);
}

void BigActionScene::PlayStraight(const ClipPtr& clip) const {
  if (!clip || !playerControl || !playerControl->AudioSet) return;
  playerControl->AudioSet->clip = clip;
  playerControl->AudioSet->Play();
}

Coroutine BigActionScene::ClipAfter(float seconds, ClipPtr clip, bool straight) {
  co_await WaitForSeconds(seconds);
  if (straight) PlayStraight(clip);
  else PlayAudio(clip);
}

void BigActionScene::StartClipsByDelay(bool straight) {
  for (size_t i = 0; i < Clips.size(); ++i) {
    float delay = i < ClipTimes.size() ? ClipTimes[i] : 0.0f;
    StartCoroutine(ClipAfter(delay, Clips[i], straight));
  }
}

void BigActionScene::StopRoutines() {
  StopAllCoroutines();
  CancelInvoke();
}

void BigActionScene::KillPlayerTweens() const {
  if (PlayerTrans) TweenSystem::Current().Kill(PlayerTrans.get());
}

void BigActionScene::ResetPlayerIdlePos() const {
  if (playerControl) playerControl->ResetPlayerIdlePos();
}

std::function<void()> BigActionScene::Guard(std::function<void()> fn) {
  Ref<BigActionScene> self(this);
  return [self, fn = std::move(fn)] {
    if (self) fn();
  };
}

void BigActionScene::TurnToStartPos(float seconds, std::function<void()> then) {
  if (!PlayerTrans || !StartPos) {
    if (then) then();
    return;
  }
  TweenSettings s;
  s.duration = seconds;
  if (then) s.onComplete = Guard(std::move(then));
  TweenSystem::Current().RotateTo(PlayerTrans.get(), StartPos->transform()->rotation(), s);
}
