/*
 * Shows a native ad while a scene loads with its activation held back. Start resets the bar and
 * launches the coroutine, Update moves the fill and the Dino marker, and once the bar is full the
 * ad is hidden and OnLoaded runs. Derived screens can replace SceneToLoad and OnLoaded.
 */
#include "app/flow/UILoading.h"

#include "ads/MobileAdsManager.h"
#include "app/flow/AdRectOnScreen.h"
#include "app/flow/LoadingBar.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

float UILoading::Approach(float from, float to, float amount) { return loading::Approach(from, to, amount); }

float UILoading::fill() const { return ProgressBar ? ProgressBar->fillAmount : fill_; }

void UILoading::SetFill(float value) {
  fill_ = value;
  if (ProgressBar) ProgressBar->fillAmount = value;
}

void UILoading::Start() {
  if (MobileAdsManager::Instance) {
    auto rect = loading::AdRectOnScreen(AdRect.get());
    MobileAdsManager::Instance->RenderAd(rect ? &*rect : nullptr, AdPosition::TopLeft);
  }
  _fillTarget = 0;
  SetFill(0);
  StartCoroutine(LoadAsynchronously());
}

void UILoading::Update() {
  // At 0.3 a second a full bar takes at least 3.3 seconds, however fast the scene loads.
  SetFill(Approach(fill(), _fillTarget, 0.3f * Time::deltaTime()));
  if (Dino) {
    Transform* t = Dino->transform();
    SetVec = t->localPosition();
    // Fill 0 to 1 becomes x from -150 to 150; y and z keep their current values.
    SetVec.x = 300 * fill() - 150;
    Dino->SetLocalPosition(SetVec);
  }
}

Coroutine UILoading::LoadAsynchronously() {
  _asyncOperation = Engine::Get().scenes().LoadSceneAsync(SceneToLoad());
  _asyncOperation->allowSceneActivation = false;
  while (_asyncOperation->progress() < 0.9f) {
    _fillTarget = _asyncOperation->progress();
    co_await NextFrame();
  }
  _fillTarget = 1;
  while (fill() != _fillTarget) co_await NextFrame();
  // Hide the overlay before OnLoaded, which may let the next scene in.
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->HideNativeAd();
  OnLoaded();
}

void UILoading::OnLoaded() { loading::LetSceneIn(_asyncOperation); }
