/*
 * Loads a scene with its activation held back, fills the bar, then decides whether an ad comes
 * first. LoadAsynchronously sets the bar's target and Update moves the fill towards it, so the
 * coroutine depends on Update running. Each path ends in LetIn, either directly or from the
 * handler of the ad's closing event.
 */
#include "app/flow/LoadingSceneManager.h"

#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "app/PlayerPrefsKey.h"
#include "app/flow/LoadingBar.h"
#include "app/flow/LoadingGate.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using namespace engine;

float LoadingSceneManager::Approach(float from, float to, float amount) { return loading::Approach(from, to, amount); }

float LoadingSceneManager::fill() const { return LoadingImage ? LoadingImage->fillAmount : fill_; }

void LoadingSceneManager::SetFill(float value) {
  fill_ = value;
  if (LoadingImage) LoadingImage->fillAmount = value;
}

void LoadingSceneManager::Start() {
  Application::SetTargetFrameRate(60);
  if (moveDragon) moveDragon->transform()->SetPosition({-3, 0, 0});
  if (autoLoading && !_sceneToLoad.empty()) StartCoroutine(LoadAsynchronously());
}

void LoadingSceneManager::LoadingSetup() { SetFill(0); }

void LoadingSceneManager::Update() {
  if (!autoLoading) return;
  SetFill(Approach(fill(), _fillTarget, ProgressBarSpeed * Time::deltaTime()));
  // Maps fill 0 to 1 onto x from -3 to 3, so a half-full bar puts the object at 0.
  SetMove = Vector3(6 * fill() - 3, 0, 0);
  if (moveDragon) moveDragon->transform()->SetPosition(SetMove);
}

void LoadingSceneManager::LetIn() {
  loading::LetSceneIn(_asyncOperation);
}

Coroutine LoadingSceneManager::LoadAsynchronously() {
  LoadingSetup();
  _asyncOperation = Engine::Get().scenes().LoadSceneAsync(_sceneToLoad);
  _asyncOperation->allowSceneActivation = false;
  // Activation is held back, so 0.9 is taken as loaded rather than 1.
  while (_asyncOperation->progress() < 0.9f) {
    _fillTarget = _asyncOperation->progress();
    co_await NextFrame();
  }
  // The exact float comparison below can end because Approach returns the target itself once a
  // step would reach or pass it.
  _fillTarget = 1;
  while (fill() != _fillTarget) co_await NextFrame();

  if (!loading::AdvertisementDue(PlayerPrefsKey::LastLoadingAdsTime())) {
    LetIn();
    co_return;
  }
  // This permission covers both kinds of ad; without it the native fullscreen ad is not tried
  // either.
  if (MobileAdsManager::Instance && MobileAdsManager::Instance->IsCanRequestLoadingAds()) {
    if (MobileAdsManager::Instance->IsInterstitialReady()) {
      // The time is stored before the ad is shown, so a failed show also uses up the day's chance.
      PlayerPrefsKey::LastLoadingAdsTime("");
      // Subscribe before showing, or a close raised during the show call would be missed and the
      // scene never let in.
      MobileAdsManager::Instance->InterstitialClosed.Add(this, &LoadingSceneManager::OnInterstitialClosed);
      // An interstitial that said it was ready but fails to show still raises
      // InterstitialClosed (the manager does that), so the handler always runs.
      MobileAdsManager::Instance->ShowInterstitialAds("");
      co_return;
    }
    if (BrelkAdUIManager::Instance && BrelkAdUIManager::Instance->IsFullscreenAdReady()) {
      PlayerPrefsKey::LastLoadingAdsTime("");
      BrelkAdUIManager::Instance->FullscreenAdClosed.Add(this, &LoadingSceneManager::NativeDelayCall);
      BrelkAdUIManager::Instance->ShowFullscreenAd();
      co_return;
    }
  }
  LetIn();
}

// Unsubscribes first, because the ad manager's event is shared and a later interstitial would call
// this handler again.
void LoadingSceneManager::OnInterstitialClosed() {
  if (MobileAdsManager::Instance)
    MobileAdsManager::Instance->InterstitialClosed.Remove(this, &LoadingSceneManager::OnInterstitialClosed);
  LetIn();
}

void LoadingSceneManager::NativeDelayCall() {
  if (BrelkAdUIManager::Instance)
    BrelkAdUIManager::Instance->FullscreenAdClosed.Remove(this, &LoadingSceneManager::NativeDelayCall);
  LetIn();
}
