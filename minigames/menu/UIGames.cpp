/*
 * Runs the menu where a small game is chosen or left. Choosing one loads the scene of that name
 * behind the loading panel. Leaving tries a video and an interstitial in random order, then
 * returns to kBackScene once the ad reports its end, or at once if neither is ready. The video
 * reports through the OnVideoShow methods on this object, the interstitial through
 * InterstitialClosed and DelayCall. leaving_ stays set once an ad is up, so further exit requests
 * are ignored.
 */
#include "minigames/menu/UIGames.h"

#include "ads/AdReports.h"
#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {
// Events are dropped, not queued, while the analytics manager is absent or not yet initialised.
void Design(const std::string& name) {
  if (AnalyticsManager::Instance && AnalyticsManager::Instance->isInitialized)
    AnalyticsManager::Instance->TrackEventDesign(name);
}
}  // namespace

void UIGames::Start() {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ShowBannerAds(TextAnchor::LowerCenter);
  // The time scale is global, so a value set by the previous scene would otherwise carry over into
  // the menu.
  Time::SetTimeScale(1);
  Design("EnterScene:GamesScene");
}

void UIGames::Update() {
  if (Input::GetKeyDown(KeyCode::Escape)) ExitGames();
}

void UIGames::OnDestroy() {
  if (MobileAdsManager::Instance) {
    MobileAdsManager::Instance->HideBannerAds();
    // A menu that goes away with the ad still open must not be called back.
    MobileAdsManager::Instance->InterstitialClosed.Remove(this, &UIGames::DelayCall);
  }
}

void UIGames::SelectGames(const std::string& number) {
  // The check comes before the loading panel is shown; with a wrong name the panel would cover the
  // menu with no scene to follow.
  if (!Engine::Get().scenes().Exists(number)) {
    Log::Error("UIGames: no scene named '" + number + "'");
    return;
  }
  if (LoadingPanel) LoadingPanel->SetActive(true);
  Design("EnterScene:SmallGame:" + number);
  Engine::Get().scenes().LoadSceneAsync(number);
}

void UIGames::ExitGames() {
  // A second press while an ad is up would stack another ad and another load.
  if (leaving_) return;
  lastExitOrder_ = Random::Range(0, 2);
  // The || stops at the first ad that shows, so one exit starts at most one ad. If 0 is drawn and
  // no video is ready, the interstitial gets its turn.
  bool shown = lastExitOrder_ == 0 ? (TryVideo() || TryInterstitial()) : (TryInterstitial() || TryVideo());
  if (shown) {
    leaving_ = true;
    return;
  }
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->RequestInterstitial();
  LoadBack();
}

bool UIGames::TryVideo() {
  if (!MobileAdsManager::Instance || !MobileAdsManager::Instance->IsVideoReady()) return false;
  TrackAdReport(AdAction::Show, AdEventType::Video, MobileAdsManager::KorvaNetworkName, "ExitGames");
  VideoAdNetwork::Show(MobileAdsManager::VideoPlacement, this);
  return true;
}

bool UIGames::TryInterstitial() {
  if (!MobileAdsManager::Instance || !MobileAdsManager::Instance->IsInterstitialReady()) return false;
  TrackAdReport(AdAction::Show, AdEventType::Interstitial, MobileAdsManager::AdNetworkName, "ExitGames");
  // Subscribe before showing, so that a close event cannot arrive with nobody listening.
  MobileAdsManager::Instance->InterstitialClosed.Add(this, &UIGames::DelayCall);
  MobileAdsManager::Instance->ShowInterstitial();
  return true;
}

void UIGames::DelayCall() {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->InterstitialClosed.Remove(this, &UIGames::DelayCall);
  LoadBack();
}

void UIGames::LoadBack() { Engine::Get().scenes().LoadScene(kBackScene); }

// A failed video must still lead back: leaving_ is already set, so another press of Escape would
// do nothing.
void UIGames::OnVideoShowFailure(const std::string& placementId, VideoAdsShowError error, const std::string& message) {
  Log::Info(std::string("UIGames video failed: ") + engine::ToString(error) + " " + message);
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  LoadBack();
}

void UIGames::OnVideoShowStart(const std::string& placementId) { Log::Info("UIGames video start: " + placementId); }

void UIGames::OnVideoShowClick(const std::string& placementId) {
  Log::Info("UIGames video click: " + placementId);
  TrackAdReport(AdAction::Clicked, AdEventType::Video, MobileAdsManager::KorvaNetworkName, "ExitGames");
}

void UIGames::OnVideoShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  Log::Info(std::string("UIGames video complete: ") + engine::ToString(state));
  LoadBack();
}
