/*
 * Offers a rewarded video and turns its outcome into coins and a message. WatchAds picks a
 * network, and the answer returns by one of two routes: the first network raises RewardAdClosed,
 * handled by RewardAdsCall, while the second calls the OnVideo methods on this object. Both routes
 * grant the same amount, and the coins are added before the message so that it shows the new
 * balance.
 */
#include "talking/UINoCoins.h"

#include "ads/AdReports.h"
#include "ads/MobileAdsManager.h"
#include "app/PlayerPrefsKey.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {
// Shared by the reports for both networks, so they carry the same label.
constexpr const char* kDescription = "NoCoins Ads";
}

UINoCoins::UINoCoins() {
  Expose("WatchAds", &UINoCoins::WatchAds);
  Expose("RewardAdsCall", &UINoCoins::RewardAdsCall);
  Expose("Close", &UINoCoins::Close);
}

void UINoCoins::Say(const std::string& title, const std::string& offer) {
  if (TitleText) TitleText->text = title;
  if (OfferText) OfferText->text = offer;
}

// Puts the offer back on each opening, replacing the result of an earlier try.
void UINoCoins::OnEnable() { Say("Not enough coins", "Watch a video to get 100 coins."); }

// Call it after the coins are added: a player who had 40 then reads 140.
void UINoCoins::SayRewarded() {
  Say("+100 coins!", "You have " + std::to_string(PlayerPrefsKey::GetGameCoins()) + " coins now.");
}

void UINoCoins::SayNothingEarned() { Say("No coins this time", "The video did not play to its end. Try again?"); }

void UINoCoins::WatchAds() {
  // A draw of 0 gives the second network first choice. Otherwise, or when its video is not ready,
  // the first network is tried, with the second as the fallback.
  const int draw = Random::Range(0, 2);
  MobileAdsManager* ads = MobileAdsManager::Instance.get();
  if (!ads || !ads->IsCanShowReward()) {
    // Nothing can be shown: the press still gets an answer.
    Say("No coins this time", "No video could be shown just now. Try again in a little while.");
    // Only a missing manager ends the press here; with one present, the readiness checks below
    // still decide, and a later result replaces this message.
    if (!ads) return;
  }
  if (draw == 0 && ads->IsRewardedVideoReady()) {
    ShowSecondNetworkVideo();
    return;
  }
  if (ads->IsRewardedAdReady()) {
    TrackAdReport(AdAction::Show, AdEventType::RewardedVideo, MobileAdsManager::AdNetworkName, kDescription);
    // Subscribed before showing, so the close event has its handler in place.
    ads->RewardAdClosed.Add(this, &UINoCoins::RewardAdsCall);
    ads->ShowRewardedAd();
  } else if (ads->IsRewardedVideoReady()) {
    ShowSecondNetworkVideo();
  }
}

void UINoCoins::ShowSecondNetworkVideo() {
  TrackAdReport(AdAction::Show, AdEventType::RewardedVideo, MobileAdsManager::KorvaNetworkName, kDescription);
  VideoAdNetwork::Show(MobileAdsManager::RewardedVideoPlacement, this);
}

void UINoCoins::RewardAdsCall() {
  MobileAdsManager* ads = MobileAdsManager::Instance.get();
  if (!ads) return;
  // Removed before the result is read: each showing adds the handler anew, and one left behind
  // would answer the next closing as well.
  ads->RewardAdClosed.Remove(this, &UINoCoins::RewardAdsCall);
  if (ads->IsRewardFinished) {
    PlayerPrefsKey::AddGameCoins(kRewardCoins);
    SayRewarded();
  } else {
    // Closed early, or it could not be shown at all.
    SayNothingEarned();
  }
}

void UINoCoins::Close() { gameObject()->SetActive(false); }

// A failed show grants nothing; the placement is reloaded for a later press, and the player is
// told to try again.
void UINoCoins::OnVideoShowFailure(const std::string& placementId, VideoAdsShowError error,
                                   const std::string& message) {
  Log::Error("Video show failed: " + std::string(ToString(error)) + " - " + message);
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  Say("No coins this time", "No video could be shown just now. Try again in a little while.");
}

void UINoCoins::OnVideoShowStart(const std::string& placementId) { Log::Info("Video show started: " + placementId); }

void UINoCoins::OnVideoShowClick(const std::string& placementId) {
  Log::Info("Video clicked: " + placementId);
  TrackAdReport(AdAction::Clicked, AdEventType::RewardedVideo, MobileAdsManager::KorvaNetworkName, kDescription);
}

void UINoCoins::OnVideoShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) {
  // Reloads whatever the outcome, since this showing is over; only the Completed state below earns
  // coins.
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  if (state == VideoAdsShowCompletionState::Completed) {
    PlayerPrefsKey::AddGameCoins(kRewardCoins);
    SayRewarded();
  } else {
    Log::Info("Video " + placementId + " ended without a reward: " + ToString(state));
    SayNothingEarned();
  }
}
