/*
 * Offers at most one ad before the waiting scene is let in. CompleteLoad tries an interstitial and
 * a video in random order, then a native fullscreen ad, and calls LetIn at once if none is ready.
 * Otherwise LetIn waits for the handler of that ad's closing, completion or failure. Shows and
 * video clicks are reported to analytics.
 */
#include "app/flow/UILoadingBack.h"

#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

void Report(AnalyticsAdAction action, AnalyticsAdType type, const std::string& network) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventAds(action, type, network, "UILoadingBack");
}

}  // namespace

void UILoadingBack::Start() {
  // Must come before the base Start, whose coroutine waits for a bar that advances by deltaTime.
  Time::SetTimeScale(1);  // the island may have paused the game on its way out
  UILoading::Start();
}

void UILoadingBack::CompleteLoad() {
  auto* ads = MobileAdsManager::Instance.get();
  bool shown = false;
  if (ads) {
    // The draw decides just which kind is tried first; if that one is not ready, the other is
    // still used.
    if (Random::Range(0, 2) == 1) {
      if (ads->IsInterstitialReady()) {
        ShowInterstitial();
        shown = true;
      } else if (ads->IsVideoReady()) {
        ShowVideo();
        shown = true;
      }
    } else {
      if (ads->IsVideoReady()) {
        ShowVideo();
        shown = true;
      } else if (ads->IsInterstitialReady()) {
        ShowInterstitial();
        shown = true;
      }
    }
  }
  if (shown) return;
  // Also reached when there is no MobileAdsManager, so the native ad does not depend on it.
  if (BrelkAdUIManager::Instance && BrelkAdUIManager::Instance->IsFullscreenAdReady()) {
    Report(AnalyticsAdAction::Show, AnalyticsAdType::Interstitial, "Native");
    BrelkAdUIManager::Instance->FullscreenAdClosed.Add(this, &UILoadingBack::NativeDelayCall);
    BrelkAdUIManager::Instance->ShowFullscreenAd();
    return;
  }
  LetIn();
}

// MobileAdsManager::Instance is used unchecked here and in ShowVideo's callers' path, so test it
// first, as CompleteLoad does. The report goes out before the show call and therefore counts
// attempts.
void UILoadingBack::ShowInterstitial() {
  Report(AnalyticsAdAction::Show, AnalyticsAdType::Interstitial, MobileAdsManager::AdNetworkName);
  MobileAdsManager::Instance->InterstitialClosed.Add(this, &UILoadingBack::OnInterstitialClosed2);
  MobileAdsManager::Instance->ShowInterstitial();
}

void UILoadingBack::ShowVideo() {
  Report(AnalyticsAdAction::Show, AnalyticsAdType::Video, MobileAdsManager::KorvaNetworkName);
  // Passing this as the listener brings the result back through the OnVideoShow methods below.
  VideoAdNetwork::Show(MobileAdsManager::VideoPlacement, this);
}

// Removing the handler first keeps a later interstitial from letting the scene in again.
void UILoadingBack::OnInterstitialClosed2() {
  if (MobileAdsManager::Instance)
    MobileAdsManager::Instance->InterstitialClosed.Remove(this, &UILoadingBack::OnInterstitialClosed2);
  LetIn();
}

void UILoadingBack::NativeDelayCall() {
  if (BrelkAdUIManager::Instance)
    BrelkAdUIManager::Instance->FullscreenAdClosed.Remove(this, &UILoadingBack::NativeDelayCall);
  LetIn();
}

void UILoadingBack::OnVideoShowFailure(const std::string& placementId, VideoAdsShowError error,
                                       const std::string& message) {
  Log::Info(std::string("Video show failed: ") + ToString(error) + " - " + message);
  // Requests a replacement for the failed placement, then lets the scene in so that a failed video
  // cannot hold the player here.
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  LetIn();
}

void UILoadingBack::OnVideoShowStart(const std::string& placementId) { Log::Info("Video show start: " + placementId); }

// A click does not let the scene in; that waits for completion or failure.
void UILoadingBack::OnVideoShowClick(const std::string& placementId) {
  Log::Info("Video show click: " + placementId);
  Report(AnalyticsAdAction::Clicked, AnalyticsAdType::Video, MobileAdsManager::KorvaNetworkName);
}

void UILoadingBack::OnVideoShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  // The state changes just the log text: a skipped video lets the scene in like a completed one.
  if (state == VideoAdsShowCompletionState::Completed)
    Log::Info("Video show completed: " + placementId);
  else if (state == VideoAdsShowCompletionState::Skipped)
    Log::Info("Video show skipped: " + placementId);
  else
    Log::Info("Video show ended in an unknown state: " + placementId);
  LetIn();
}
