/*
 * Runs the paid ads of two networks for one shared instance that outlives scene changes. Awake
 * starts both networks; once the first reports success, a load goes out for each of its formats,
 * and the answers are kept in members until a show method uses them. Requests other than banners
 * pass through GuardAllows, and their serial numbers let late answers be told from current ones.
 * Ad callbacks only set flags for closed interstitial and rewarded ads, and Update turns those
 * flags into events on a later frame. The second network answers through listener methods, and its
 * ended videos are reloaded at once. Scene changes go through ShowInterstitialAds, which picks an
 * interstitial, then a video, then a plain load.
 */
#include "ads/MobileAdsManager.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "ads/AdReports.h"
#include "ads/BrelkAdUIManager.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Time.h"

using namespace engine;

Ref<MobileAdsManager> MobileAdsManager::Instance;
namespace {
// Both ends count: for days 3 to 10, the 3rd and the 10th match while the 2nd and the 11th do not.
// A window lies within one month of one year, so a span across a month's end needs two calls.
bool InRange(const DateTime& now, int year, int month, int fromDay, int toDay) {
  return now.year == year && now.month == month && now.day >= fromDay && now.day <= toDay;
}

// Numbers as the logs have always shown them: no trailing zeros.
std::string Number(double v) {
  // Default stream formatting keeps six significant digits: 1.0 gives "1" and 2.50 gives "2.5",
  // but 1234567.0 becomes "1.23457e+06".
  std::ostringstream s;
  s << v;
  return s.str();
}

// May be null, so callers test the result at each use and do not keep the pointer.
BrelkAdUIManager* HouseViews() { return BrelkAdUIManager::Instance.get(); }
}  // namespace

// Engine time in seconds, used only to measure the age of a request. Ad expiry and the date
// windows use Clock::Now() instead.
double MobileAdsManager::GameTime() { return Engine::Get().time().time; }

// --- date windows -----------------------------------------------------------------

bool MobileAdsManager::IsCanRequestAds() { return !InRange(Clock::Now(), 2023, 10, 3, 10); }

// A window separate from IsCanRequestAds. No request or show method of this class tests it, so by
// itself it blocks nothing.
bool MobileAdsManager::IsCanRequestLoadingAds() const { return !InRange(Clock::Now(), 2025, 8, 17, 30); }

// Awake asks this once and builds the request configuration from the answer, so a session that
// runs past either end of the window keeps the tag it started with.
bool MobileAdsManager::IsChildDirectedDate(const DateTime& day) { return InRange(day, 2025, 4, 1, 20); }

// --- start ------------------------------------------------------------------------

void MobileAdsManager::Awake() {
  // A second copy must leave before it subscribes or starts a network. isDuplicate_ then tells
  // OnDestroy that there is nothing to undo.
  if (!ClaimInstance<&Instance>(this, SecondInstance::DestroysItself, /*keepAcrossScenes=*/true)) {
    isDuplicate_ = true;
    return;
  }

  appStateHandler_ = AdNetwork::AppStateChanged().Add([this](AppState s) { HandleAppStateChanged(s); }, this);
  // The ad handlers write plain members that Update and the show methods read without a lock, so
  // they have to run on the main thread.
  AdNetwork::SetRaiseAdEventsOnMainThread(true);

  // The configuration is set before Initialize, so the first requests, which start in the
  // completion callback, already carry the child-directed tag and the test devices.
  childDirected_ = IsChildDirectedDate(Clock::Now());
  RequestConfiguration config;
  config.testDeviceIds = {"SIMULATOR", TestDeviceId};
  config.tagForChildDirectedTreatment =
      childDirected_ ? TagForChildDirectedTreatment::True : TagForChildDirectedTreatment::Unspecified;
  AdNetwork::SetRequestConfiguration(config);

  Log::Info("Initializing the ad network.");
  // The callback may come after this object is gone; self then tests false and the answer is
  // dropped. The load callbacks further down rely on the same check.
  Ref<MobileAdsManager> self = this;
  AdNetwork::Initialize([self](const AdInitStatus* status) {
    if (self) self->HandleInitComplete(status);
  });
  InitKorvaAds();
}

// A null status means failure: AdsInitComplete stays false, so the request methods of this network
// keep returning without a load.
void MobileAdsManager::HandleInitComplete(const AdInitStatus* status) {
  if (!status) {
    Log::Error("Ad network initialization failed.");
    return;
  }
  Log::Info("Ad network initialization complete.");
  // Must be set before the requests below, since each of them tests it. Only the bottom banner is
  // loaded ahead; the top one waits for its first ShowBannerAds.
  AdsInitComplete = true;
  RequestBannerDown();
  RequestInterstitial();
  RequestRewardedAd();
  RequestAppOpenAd();
  RequestNativeAd();
}

void MobileAdsManager::OnDestroy() {
  if (isDuplicate_) return;
  if (appStateHandler_) {
    // During shutdown the engine or its ad system may already be gone, and then there is nothing
    // left to unsubscribe from. A handler id of 0 means no subscription.
    if (auto* e = Engine::Current(); e && e->FindSystem<AdSdkSystem>()) AdNetwork::AppStateChanged().Remove(appStateHandler_);
    appStateHandler_ = 0;
  }
  if (bannerViewTop) bannerViewTop->Destroy();
  if (bannerViewDown) bannerViewDown->Destroy();
  if (_nativeOverlayAd) _nativeOverlayAd->Destroy();
}

void MobileAdsManager::Update() {
  // The flag is cleared before Invoke, because a handler may show another ad; a close noted during
  // the call is then kept for the next frame. Two closes before one Update give a single event.
  if (IsInterstitialClosed) {
    IsInterstitialClosed = false;
    InterstitialClosed.Invoke();
  }
  if (IsRewardAdClosed) {
    IsRewardAdClosed = false;
    RewardAdClosed.Invoke();
  }
}

// --- request guard --------------------------------------------------------------------

bool MobileAdsManager::GuardAllows(bool& loadingFlag, double requestTime, const char* busyMessage) const {
  // Decides whether a new load may start. loadingFlag is the caller's own member, passed by
  // reference, so an outdated flag can be cleared here although the method is const.
  if (!IsCanRequestAds() || !AdsInitComplete) return false;
  if (loadingFlag) {
    // A request made at 100 s blocks others up to 699 s. At 700 s the difference is 600, no longer
    // below the limit, so the flag is dropped and a new load may replace the one that never
    // finished.
    if (GameTime() - requestTime < RequestGuardSeconds) {
      Log::Info(busyMessage);
      return false;
    }
    loadingFlag = false;
  }
  return true;
}

// --- banners --------------------------------------------------------------------------

std::shared_ptr<BannerView> MobileAdsManager::CreateBanner(bool top) {
  // The top strip adapts to the full width, the bottom one has the standard size. The caller
  // stores the returned view in its slot, and the handlers look it up there instead of capturing
  // it, which would make the view own itself through its own handler.
  AdSize size = top ? AdSize::AnchoredAdaptive(AdSize::FullWidth()) : AdSize::Standard();
  auto view = BannerView::Create(BannerId, size, top ? AdPosition::Top : AdPosition::Bottom);
  Ref<MobileAdsManager> self = this;
  view->OnBannerAdLoaded.Add(
      [self, top] {
        if (!self) return;
        auto& view = top ? self->bannerViewTop : self->bannerViewDown;
        // The wish is read when the ad arrives, not when it was requested. The banner loaded at
        // start is therefore hidden until someone asks for it, and one hidden while loading stays
        // hidden.
        bool wanted = top ? self->IsUpperBanner : self->IsLowerBanner;
        if (view) {
          if (wanted)
            view->Show();
          else
            view->Hide();
        }
        (top ? self->IsUpperBannerLoaded : self->IsLowerBannerLoaded) = true;
        if (auto* house = HouseViews()) house->HideBannerAd();
        Log::Info(top ? "HandleAdLoaded Top event received" : "HandleAdLoaded Down event received");
      },
      this);
  view->OnBannerAdLoadFailed.Add(
      [self, top](AdError error) {
        if (!self) return;
        Log::Info("Banner ad failed to load with error: " + error.ToString());
        (top ? self->IsUpperBannerLoaded : self->IsLowerBannerLoaded) = false;
      },
      this);
  view->OnAdClicked.Add(
      [top] {
        Log::Info("Banner view was clicked.");
        TrackAdReport(AdAction::Clicked, AdEventType::Banner, AdNetworkName, top ? "BannerTop" : "BannerLower");
      },
      this);
  view->LoadAd(AdRequest{});
  return view;
}

// Banners skip the 600-second guard: a call that passes the two tests drops the current view and
// starts a new load, even if the previous one is still running.
void MobileAdsManager::RequestBannerDown() {
  Log::Info("RequestBannerDown");
  if (!IsCanRequestAds() || !AdsInitComplete) return;
  if (bannerViewDown) bannerViewDown->Destroy();
  // Cleared before the new view exists, so ShowBannerAds does not take the old view's state for
  // the new one and show an empty strip.
  IsLowerBannerLoaded = false;
  bannerViewDown = CreateBanner(false);
}

void MobileAdsManager::RequestBannerTop() {
  if (!IsCanRequestAds() || !AdsInitComplete) return;
  if (bannerViewTop) bannerViewTop->Destroy();
  IsUpperBannerLoaded = false;
  bannerViewTop = CreateBanner(true);
}

// Only the two centre anchors are served; others are ignored. The wish is recorded first, because
// the loaded handler reads it when the banner arrives later. Asking for one strip does not
// withdraw the wish for the other.
void MobileAdsManager::ShowBannerAds(TextAnchor anchor) {
  if (anchor != TextAnchor::UpperCenter && anchor != TextAnchor::LowerCenter) return;
  if (!IsCanRequestAds()) return;
  bool top = anchor == TextAnchor::UpperCenter;
  (top ? IsUpperBanner : IsLowerBanner) = true;
  auto& view = top ? bannerViewTop : bannerViewDown;
  bool loaded = top ? IsUpperBannerLoaded : IsLowerBannerLoaded;
  if (view && loaded) {
    view->Show();
    TrackAdReport(AdAction::Show, AdEventType::Banner, AdNetworkName, top ? "BannerTop" : "BannerLower");
    return;
  }
  // The house banner fills the gap while the network banner loads; the loaded handler takes it
  // away again.
  if (auto* house = HouseViews()) house->ShowBannerAd(anchor);
  if (top)
    RequestBannerTop();
  else
    RequestBannerDown();
}

// Views and their loaded flags are kept, so a later ShowBannerAds can show the same banner without
// a new load.
void MobileAdsManager::HideBannerAds() {
  // Both wishes go: a caller hiding the banner never wants either strip left behind.
  if (IsUpperBanner) {
    if (bannerViewTop) bannerViewTop->Hide();
    IsUpperBanner = false;
  }
  if (IsLowerBanner) {
    if (bannerViewDown) bannerViewDown->Hide();
    IsLowerBanner = false;
  }
  if (auto* house = HouseViews()) house->HideBannerAd();
}

// Reports what is wanted, not what is on screen: 1 for the top, 2 for the bottom, 0 for neither.
// With both wanted the answer is 1.
int MobileAdsManager::BannerState() const { return IsUpperBanner ? 1 : (IsLowerBanner ? 2 : 0); }

// Goes further than HideBannerAds: the views are released and the loaded flags cleared, so the
// next ShowBannerAds has to load again.
void MobileAdsManager::DestroyBanner() {
  IsUpperBanner = IsLowerBanner = false;
  if (bannerViewTop) bannerViewTop->Destroy();
  if (bannerViewDown) bannerViewDown->Destroy();
  bannerViewTop.reset();
  bannerViewDown.reset();
  IsUpperBannerLoaded = IsLowerBannerLoaded = false;
}

// --- interstitial ---------------------------------------------------------------------

void MobileAdsManager::RequestInterstitial() {
  // Passing the guard gives up the ad now held, so the old one is destroyed before the new load
  // starts.
  if (!GuardAllows(IsInterstitialLoading, beforeTime, "Interstitial Is Loading")) return;
  Log::Info("RequestInterstitial");
  IsInterstitialLoading = true;
  beforeTime = GameTime();
  if (interstitial) {
    interstitial->Destroy();
    interstitial.reset();
  }
  // Marks which request an answer belongs to. If request 1 outlives the guard and request 2
  // starts, the late answer to 1 no longer matches; its ad is destroyed and the loading flag of
  // request 2 is left alone.
  uint64_t serial = ++interstitialSerial_;
  Ref<MobileAdsManager> self = this;
  InterstitialAd::Load(InterstitalId, AdRequest{}, [self, serial](std::shared_ptr<InterstitialAd> ad, const AdError* error) {
    if (!self || serial != self->interstitialSerial_) {
      if (ad) ad->Destroy();  // an answer to a request that was replaced
      return;
    }
    if (error || !ad) {
      Log::Info(error ? "Interstitial ad failed to load with error: " + error->ToString()
                      : std::string("Interstitial ad failed to load."));
      // After a failure the next request may go out at once, but nothing retries by itself: one of
      // the show paths has to ask again.
      self->IsInterstitialLoading = false;
      return;
    }
    Log::Info("Interstitial ad loaded.");
    // The loading flag stays on while the ad waits to be shown. That keeps a further
    // RequestInterstitial from discarding it until 600 seconds after its request.
    self->interstitial = ad;
    self->AttachInterstitialHandlers(ad);
  });
}

void MobileAdsManager::AttachInterstitialHandlers(const std::shared_ptr<InterstitialAd>& ad) {
  Ref<MobileAdsManager> self = this;
  ad->OnAdPaid.Add(
      [](AdValue v) {
        Log::Info(std::string("Interstitial ad received a paid event.") + " (currency: " + v.currencyCode +
                  ", value: " + std::to_string(v.value));
      },
      this);
  ad->OnAdImpressionRecorded.Add([] { Log::Info("Interstitial ad recorded an impression."); }, this);
  ad->OnAdClicked.Add(
      [] {
        Log::Info("Interstitial ad recorded a click.");
        TrackAdReport(AdAction::Clicked, AdEventType::Interstitial, AdNetworkName, "OnAdClicked");
      },
      this);
  ad->OnAdFullScreenContentOpened.Add([] { Log::Info("Interstitial ad opening."); }, this);
  auto closed = [self] {
    if (!self) return;
    // Keeps an app-open ad from following directly: if the app was reported in the background
    // while this ad was up, the next return finds the permission withdrawn.
    self->canShowOpenAd = false;
    // Has to go off before RequestInterstitial, or the guard could refuse the replacement as still
    // loading. The closed flag only notes the event; Update raises it.
    self->IsInterstitialLoading = false;
    self->RequestInterstitial();
    self->IsInterstitialClosed = true;
  };
  ad->OnAdFullScreenContentClosed.Add(
      [closed] {
        Log::Info("Interstitial ad closed.");
        closed();
      },
      this);
  // An ad that said it was ready and then could not be shown is over for its callers
  // too: they hear InterstitialClosed as after a close, so a loading screen holding its
  // scene for this ad lets it in.
  ad->OnAdFullScreenContentFailed.Add(
      [closed](AdError e) {
        Log::Info("Interstitial ad failed to show with error: " + e.ToString());
        closed();
      },
      this);
}

bool MobileAdsManager::IsInterstitialReady() const {
  return IsCanRequestAds() && interstitial && interstitial->CanShowAd();
}

// When no ad can be shown this only requests one, and InterstitialClosed is not raised. A caller
// that waits for the event must test IsInterstitialReady first.
void MobileAdsManager::ShowInterstitial() {
  if (interstitial && interstitial->CanShowAd())
    interstitial->Show();
  else
    RequestInterstitial();
}

// Leaves for the named scene, with an ad in between if one is ready. The name is stored because
// the load happens only after the ad ends; an empty name means the ad runs without a scene change.
void MobileAdsManager::ShowInterstitialAds(const std::string& next) {
  NextSceneName = next;
  if (IsInterstitialReady()) {
    TrackAdReport(AdAction::Show, AdEventType::Interstitial, AdNetworkName, "ChangeScene_" + next);
    // A second call before the ad closes must not subscribe twice, or the scene would be loaded
    // twice. It only replaces the name, and the last one wins.
    if (!InterstitialClosed.Contains(this, &MobileAdsManager::HandleSceneInterstitialClosed))
      InterstitialClosed.Add(this, &MobileAdsManager::HandleSceneInterstitialClosed);
    ShowInterstitial();
    return;
  }
  if (IsVideoReady()) {
    // Asks for an interstitial for the next scene change while the video plays; the guard drops
    // the call if a load is already under way.
    RequestInterstitial();
    ShowSpecialVideo(next);
    return;
  }
  RequestInterstitial();
  if (!NextSceneName.empty()) Engine::Get().scenes().LoadSceneAsync(NextSceneName);
}

// Unsubscribes itself first, so closing an interstitial shown later by a direct ShowInterstitial
// does not load this scene again.
void MobileAdsManager::HandleSceneInterstitialClosed() {
  InterstitialClosed.Remove(this, &MobileAdsManager::HandleSceneInterstitialClosed);
  if (!NextSceneName.empty()) Engine::Get().scenes().LoadSceneAsync(NextSceneName);
}

void MobileAdsManager::ShowSpecialVideo(const std::string& next) {
  NextSceneName = next;
  if (IsCanRequestAds() && IsKorvaAdsReady) {
    TrackAdReport(AdAction::Show, AdEventType::Video, KorvaNetworkName, "ChangeScene_" + next);
    // Set before Show, since HandleVideoEnded reads it to tell a scene-change video from one shown
    // on its own.
    SceneVideo = true;
    VideoAdNetwork::Show(VideoPlacement, this);
    return;
  }
  if (!NextSceneName.empty()) Engine::Get().scenes().LoadScene(NextSceneName);
}

// --- rewarded -------------------------------------------------------------------------

void MobileAdsManager::RequestRewardedAd() {
  // Follows the same steps as RequestInterstitial, with its own flag, time and serial, so the two
  // formats never block each other.
  if (!GuardAllows(IsRewardAdLoading, beforeRewardAdTime, "RewardedAd Is Loading")) return;
  Log::Info("RequestRewardedAd");
  IsRewardAdLoading = true;
  beforeRewardAdTime = GameTime();
  if (rewardedAd) {
    rewardedAd->Destroy();
    rewardedAd.reset();
  }
  uint64_t serial = ++rewardedSerial_;
  Ref<MobileAdsManager> self = this;
  RewardedAd::Load(RewardAdId, AdRequest{}, [self, serial](std::shared_ptr<RewardedAd> ad, const AdError* error) {
    if (!self || serial != self->rewardedSerial_) {
      if (ad) ad->Destroy();
      return;
    }
    if (error || !ad) {
      // The flag stays set: no rewarded request for the next 600 seconds.
      Log::Info(error ? "Rewarded ad failed to load with error: " + error->ToString()
                      : std::string("Rewarded ad failed to load."));
      return;
    }
    Log::Info("Rewarded ad loaded.");
    // The loading flag stays on after success too, which protects the waiting ad from being
    // replaced within the guard time; a close or a failed show clears it.
    self->rewardedAd = ad;
    self->AttachRewardedHandlers(ad);
  });
}

void MobileAdsManager::AttachRewardedHandlers(const std::shared_ptr<RewardedAd>& ad) {
  Ref<MobileAdsManager> self = this;
  ad->OnAdPaid.Add(
      [](AdValue v) {
        Log::Info(std::string("Rewarded ad received a paid event.") + " (currency: " + v.currencyCode +
                  ", value: " + std::to_string(v.value));
      },
      this);
  ad->OnAdImpressionRecorded.Add([] { Log::Info("Rewarded ad recorded an impression."); }, this);
  ad->OnAdClicked.Add(
      [] {
        Log::Info("Rewarded ad recorded a click.");
        TrackAdReport(AdAction::Clicked, AdEventType::RewardedVideo, AdNetworkName, "OnAdClicked");
      },
      this);
  ad->OnAdFullScreenContentOpened.Add([] { Log::Info("Rewarded ad opening."); }, this);
  auto closed = [self] {
    if (!self) return;
    self->canShowOpenAd = false;
    // Cleared before the request for the same reason as with the interstitial: the guard would
    // otherwise still see a load in progress.
    self->IsRewardAdLoading = false;
    self->RequestRewardedAd();
    self->IsRewardAdClosed = true;
  };
  ad->OnAdFullScreenContentClosed.Add(
      [closed] {
        Log::Info("Rewarded ad closed.");
        closed();
      },
      this);
  // As for the interstitial: the waiting caller hears RewardAdClosed, with
  // IsRewardFinished still off, so it grants nothing and moves on.
  ad->OnAdFullScreenContentFailed.Add(
      [closed](AdError e) {
        Log::Info("Rewarded ad failed to show with error: " + e.ToString());
        closed();
      },
      this);
}

bool MobileAdsManager::IsRewardedAdReady() const { return IsCanRequestAds() && rewardedAd && rewardedAd->CanShowAd(); }

// Without a ready ad it only logs: no load is started and RewardAdClosed is not raised, so callers
// test IsRewardedAdReady first.
void MobileAdsManager::ShowRewardedAd() {
  if (!rewardedAd || !rewardedAd->CanShowAd()) {
    Log::Info("Rewarded ad is not ready yet");
    return;
  }
  // Reset before the show, so a reward from an earlier ad cannot count for this one. Handlers of
  // RewardAdClosed read the flag; as that event waits for Update, a reward reported just after the
  // close but before that Update is still seen.
  IsRewardFinished = false;
  Ref<MobileAdsManager> self = this;
  rewardedAd->Show([self](AdReward reward) {
    Log::Info("Rewarded ad granted a reward: " + Number(reward.amount));
    if (self) self->IsRewardFinished = true;
  });
}

bool MobileAdsManager::IsRewardedVideoReady() const { return IsCanRequestAds() && IsKorvaRewardAdsReady; }

// True if either network has a rewarded ad. It does not say which, so a caller still has to choose
// between ShowRewardedAd and ShowKorvaRewardedAd.
bool MobileAdsManager::IsCanShowReward() const { return IsRewardedAdReady() || (IsCanRequestAds() && IsKorvaRewardAdsReady); }

// --- second network -------------------------------------------------------------------

bool MobileAdsManager::IsVideoReady() const { return IsCanRequestAds() && IsKorvaAdsReady; }

// Loads start from OnInitializationComplete, not from here. If the network is already initialized,
// the call sets the metadata and starts no load.
void MobileAdsManager::InitKorvaAds() {
  if (!IsCanRequestAds()) return;
  VideoAdNetwork::SetMetaData("privacy", "mode", "app");
  if (!VideoAdNetwork::IsInitialized()) VideoAdNetwork::Initialize(KorvaGameId, false, this);
}

void MobileAdsManager::OnInitializationComplete() {
  Log::Info("Init Success");
  Log::Info("LoadRewardedAd");
  VideoAdNetwork::Load(RewardedVideoPlacement, this);
  Log::Info("LoadNonRewardedAd");
  VideoAdNetwork::Load(VideoPlacement, this);
}

// Both ready flags stay off, so scene changes fall through to an interstitial or a plain load.
void MobileAdsManager::OnInitializationFailed(VideoAdsInitializationError error, const std::string& message) {
  Log::Info(std::string("Init Failed: [") + engine::ToString(error) + "]: " + message);
}

// The only place that turns the ready flags on. Other placement ids are logged and otherwise
// ignored.
void MobileAdsManager::OnVideoAdLoaded(const std::string& placementId) {
  Log::Info("Load Success: " + placementId);
  if (placementId == VideoPlacement) IsKorvaAdsReady = true;
  if (placementId == RewardedVideoPlacement) IsKorvaRewardAdsReady = true;
}

void MobileAdsManager::OnVideoAdFailedToLoad(const std::string& placementId, VideoAdsLoadError error,
                                             const std::string& message) {
  Log::Info(std::string("Load Failed: [") + engine::ToString(error) + ":" + placementId + "] " + message);
}

void MobileAdsManager::ReloadKorvaAds(const std::string& placementId) {
  if (placementId == VideoPlacement) {
    // The flag goes off before Load, because OnVideoAdLoaded turns it on again; in the other order
    // a quick answer would be wiped out.
    IsKorvaAdsReady = false;
    VideoAdNetwork::Load(VideoPlacement, this);
  } else if (placementId == RewardedVideoPlacement) {
    IsKorvaRewardAdsReady = false;
    VideoAdNetwork::Load(RewardedVideoPlacement, this);
  }
}

// Neither this nor the rewarded call below tests readiness, so the caller asks IsVideoReady or
// IsRewardedVideoReady first. SceneVideo is left alone, so such a video does not by itself lead to
// a scene load.
void MobileAdsManager::ShowKorvaNonRewardedAd() { VideoAdNetwork::Show(VideoPlacement, this); }
void MobileAdsManager::ShowKorvaRewardedAd() { VideoAdNetwork::Show(RewardedVideoPlacement, this); }

// A failed show ends like a completed one. Without this, a scene change waiting for the video
// would never happen.
void MobileAdsManager::OnVideoShowFailure(const std::string& placementId, VideoAdsShowError error,
                                          const std::string& message) {
  Log::Info("Show Failed: " + placementId + " [" + engine::ToString(error) + "] " + message);
  HandleVideoEnded(placementId);
}

void MobileAdsManager::OnVideoShowStart(const std::string& placementId) { Log::Info("Show Start: " + placementId); }

void MobileAdsManager::OnVideoShowClick(const std::string& placementId) {
  Log::Info("Show Click: " + placementId);
  TrackAdReport(AdAction::Clicked, placementId == RewardedVideoPlacement ? AdEventType::RewardedVideo : AdEventType::Video,
                KorvaNetworkName, "OnAdClicked");
}

void MobileAdsManager::OnVideoShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) {
  Log::Info("Show Complete: " + placementId + " " + engine::ToString(state));
  HandleVideoEnded(placementId);
}

// Common end of completed and failed videos: it reloads the placement, then continues a pending
// scene change.
void MobileAdsManager::HandleVideoEnded(const std::string& placementId) {
  ReloadKorvaAds(placementId);
  if (SceneVideo && !NextSceneName.empty()) Engine::Get().scenes().LoadScene(NextSceneName);
  // Cleared even when no scene was loaded, because NextSceneName keeps its old value and a later
  // video shown on its own must not load that scene.
  SceneVideo = false;
  canShowOpenAd = false;
}

// --- native overlay -------------------------------------------------------------------

void MobileAdsManager::RequestNativeAd() {
  if (!GuardAllows(IsNativeAdLoading, beforeNativeAdTime, "Native Is Loading")) return;
  Log::Info("Request Native Ad");
  IsNativeAdLoading = true;
  beforeNativeAdTime = GameTime();
  if (_nativeOverlayAd) {
    Log::Info("Destroying Native Overlay ad.");
    _nativeOverlayAd->Destroy();
    _nativeOverlayAd.reset();
  }
  Log::Info("Loading native overlay ad.");
  uint64_t serial = ++nativeSerial_;
  Ref<MobileAdsManager> self = this;
  NativeOverlayAd::Load(NativeAdId, AdRequest{}, Option,
                        [self, serial](std::shared_ptr<NativeOverlayAd> ad, const AdError* error) {
                          if (!self || serial != self->nativeSerial_) {
                            if (ad) ad->Destroy();
                            return;
                          }
                          if (error || !ad) {
                            Log::Error(error ? "Native Overlay ad failed to load an ad with error : " + error->ToString()
                                             : std::string("Unexpected error: Native Overlay ad load event fired with  "
                                                           "null ad and null error."));
                            // The loading flag stays on after a failure, so the next native
                            // request is refused until 600 seconds after this one.
                            return;
                          }
                          Log::Info("Native Overlay ad loaded");
                          self->_nativeOverlayAd = ad;
                          // Unlike the interstitial, success frees the flag, so a further
                          // RequestNativeAd destroys the ad held here and loads another.
                          self->IsNativeAdLoading = false;
                          self->AttachNativeHandlers(ad);
                        });
}

void MobileAdsManager::AttachNativeHandlers(const std::shared_ptr<NativeOverlayAd>& ad) {
  ad->OnAdPaid.Add([](AdValue v) { Log::Info("Native Overlay ad paid " + std::to_string(v.value) + " " + v.currencyCode + "."); }, this);
  ad->OnAdImpressionRecorded.Add([] { Log::Info("Native Overlay ad recorded an impression."); }, this);
  ad->OnAdClicked.Add([] { Log::Info("Native Overlay ad was clicked."); }, this);
  ad->OnAdFullScreenContentOpened.Add([] { Log::Info("Native Overlay ad full screen content opened."); }, this);
  ad->OnAdFullScreenContentClosed.Add([] { Log::Info("Native Overlay ad full screen content closed."); }, this);
}

// Logs a standard exception instead of passing it on. The caller gets no result and cannot tell
// whether the ad was drawn.
void MobileAdsManager::RenderTemplateSafely(NativeOverlayAd& ad, const NativeTemplateStyle& style, AdPosition position) {
  try {
    ad.RenderTemplate(style, position);
  } catch (const std::exception& e) {
    Log::Error(std::string("RenderTemplate fallback failed: ") + e.what());
  }
}

// With no ad loaded it only requests one. Nothing draws it when it arrives, so the caller has to
// call again.
void MobileAdsManager::RenderAd(const Rect* target, AdPosition position) {
  if (!_nativeOverlayAd) {
    RequestNativeAd();
    return;
  }
  if (!target) {
    Log::Warning("RenderAd skipped: adPlacementTarget is null.");
    return;
  }
  Log::Info("Rendering Native Overlay ad.");
  // Bottom-left and top-right corners in screen pixels; their differences are the size.
  double width = static_cast<double>(target->xMax()) - target->xMin();
  double height = static_cast<double>(target->yMax()) - target->yMin();
  // Checked before the conversion to int, which is undefined for NaN and infinity. Empty or
  // reversed rectangles end here too and get the template's default size.
  if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0)) {
    Log::Warning("Invalid native ad size computed; falling back to default RenderTemplate without explicit size.");
    RenderTemplateSafely(*_nativeOverlayAd, Style, position);
    return;
  }
  auto& screen = Engine::Get().screen();
  // Ties go to the even neighbour, as the platform's rounding does.
  int w = static_cast<int>(std::nearbyint(width));
  int h = static_cast<int>(std::nearbyint(height));
  // The upper limit is applied first and the minimum last, so the minimum wins on a tiny screen.
  // On a 1080 x 1920 screen, a 2000 x 40 target becomes 1080 x 60.
  w = std::max(120, std::min(w, screen.width));
  h = std::max(60, std::min(h, screen.height));
  try {
    _nativeOverlayAd->RenderTemplate(Style, AdSize{w, h, false}, position);
  } catch (const std::exception& e) {
    Log::Error(std::string("RenderTemplate failed with explicit size; trying fallback. Exception: ") + e.what());
    // If the explicit size is refused, one more try is made with the template's own size; a second
    // failure is logged and the ad object is kept.
    try {
      _nativeOverlayAd->RenderTemplate(Style, position);
    } catch (const std::exception& e2) {
      Log::Error(std::string("RenderTemplate fallback also failed: ") + e2.what());
    }
  }
}

void MobileAdsManager::ShowNativeAd() {
  if (!_nativeOverlayAd) return;
  Log::Info("Showing Native Overlay ad.");
  _nativeOverlayAd->Show();
}

// Keeps the ad object, so ShowNativeAd can bring it back; after DestroyAd a new load is needed.
void MobileAdsManager::HideNativeAd() {
  if (!_nativeOverlayAd) return;
  Log::Info("Hiding Native Overlay ad.");
  _nativeOverlayAd->Hide();
}

// While a load is running the pointer is null, so this returns at once and the arriving ad is
// still stored.
void MobileAdsManager::DestroyAd() {
  if (!_nativeOverlayAd) return;
  Log::Info("Destroying Native Overlay ad.");
  _nativeOverlayAd->Destroy();
  _nativeOverlayAd.reset();
}

// --- app-open -------------------------------------------------------------------------

void MobileAdsManager::RequestAppOpenAd() {
  if (!GuardAllows(IsOpenAdLoading, beforeOpenAdTime, "Open Is Loading")) return;
  Log::Info("Request Open Ad");
  IsOpenAdLoading = true;
  beforeOpenAdTime = GameTime();
  if (openAd) {
    Log::Info("Destroying app open ad.");
    openAd->Destroy();
    openAd.reset();
  }
  Log::Info("Loading app open ad.");
  uint64_t serial = ++openSerial_;
  Ref<MobileAdsManager> self = this;
  AppOpenAd::Load(OpenAdId, AdRequest{}, [self, serial](std::shared_ptr<AppOpenAd> ad, const AdError* error) {
    if (!self || serial != self->openSerial_) {
      if (ad) ad->Destroy();
      return;
    }
    if (error || !ad) {
      Log::Error(error ? "App open ad failed to load an ad with error : " + error->ToString()
                       : std::string("Unexpected error: App open ad load event fired with  null ad and null error."));
      // The flag stays on here as well, so ShowOpenAd cannot start another load until the guard
      // time has passed.
      return;
    }
    Log::Info("App open ad loaded");
    self->openAd = ad;
    // The lifetime counts from the arrival of the ad, not from its request. TIMEOUT is 14400
    // seconds, so an ad loaded at 10:00 may be shown until just before 14:00.
    self->_expireTime = Clock::Now().AddSeconds(TIMEOUT);
    self->IsOpenAdLoading = false;
    self->AttachOpenAdHandlers(ad);
  });
}

void MobileAdsManager::AttachOpenAdHandlers(const std::shared_ptr<AppOpenAd>& ad) {
  Ref<MobileAdsManager> self = this;
  ad->OnAdPaid.Add([](AdValue v) { Log::Info("App open ad paid " + std::to_string(v.value) + " " + v.currencyCode + "."); }, this);
  ad->OnAdImpressionRecorded.Add([] { Log::Info("App open ad recorded an impression."); }, this);
  ad->OnAdClicked.Add([] { Log::Info("App open ad was clicked."); }, this);
  ad->OnAdFullScreenContentOpened.Add([] { Log::Info("App open ad full screen content opened."); }, this);
  ad->OnAdFullScreenContentFailed.Add(
      [](AdError e) { Log::Error("App open ad failed to open full screen content with error : " + e.ToString()); }, this);
  ad->OnAdFullScreenContentClosed.Add(
      [self] {
        Log::Info("App open ad full screen content closed.");
        // Passes the guard without clearing a flag first, because the successful load already did.
        if (self) self->RequestAppOpenAd();
      },
      this);
}

// An expired ad counts as not ready: the request that follows destroys it and loads a fresh one,
// unless the guard refuses.
void MobileAdsManager::ShowOpenAd() {
  if (openAd && openAd->CanShowAd() && Clock::Now() < _expireTime) {
    Log::Info("Showing app open ad.");
    openAd->Show();
    return;
  }
  Log::Warning("App open ad is not ready yet.");
  RequestAppOpenAd();
}

// An app-open ad needs a Background report first, so the first foreground report after start shows
// none. Closing an interstitial or rewarded ad, or the end of a video, withdraws the permission
// until the next Background.
void MobileAdsManager::HandleAppStateChanged(AppState state) {
  Log::Info(std::string("App State changed to : ") + AppStateName(state));
  if (state == AppState::Background) {
    canShowOpenAd = true;
  } else if (canShowOpenAd) {
    ShowOpenAd();
  }
}
