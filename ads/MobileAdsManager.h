#pragma once
// The one way into the paid advertisement networks: banners, interstitials, rewarded,
// app-open and native overlay ads from the ad network, and the second network's
// "video" and "rewardedVideo" placements. Lives across scene loads as the single
// MobileAdsManager::Instance; a later copy destroys itself.
//
// Every caller tests Instance first and, before showing, the matching readiness
// query, and keeps a path for "no ad". InterstitialClosed and RewardAdClosed are raised
// on the frame after the ad closed (and, for an ad that reported ready but then could
// not be shown, on the frame after that failure), once, to the handlers subscribed at
// that moment, so handlers may load scenes.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/Text.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/sdk/ads/AdNetwork.h"
#include "engine/sdk/ads/VideoAdNetwork.h"

class MobileAdsManager : public engine::Behaviour,
                         public engine::VideoAdsInitializationListener,
                         public engine::VideoAdsLoadListener,
                         public engine::VideoAdsShowListener {
 public:
  using EventHandler = engine::Event<>;

  static engine::Ref<MobileAdsManager> Instance;

  // Account settings (ad units), set on the scene object.
  std::string BannerId;
  std::string InterstitalId;
  std::string RewardAdId;
  std::string NativeAdId;
  std::string OpenAdId;
  engine::NativeAdOptions Option;  // media aspect Any, ad-choices top right
  engine::NativeTemplateStyle Style;  // "medium"
  // Account settings of the test device and the second network.
  std::string TestDeviceId = "DINO-DESKTOP-TEST-DEVICE";
  std::string KorvaGameId = "5123456";

  static constexpr const char* VideoPlacement = "video";
  static constexpr const char* RewardedVideoPlacement = "rewardedVideo";
  static constexpr const char* AdNetworkName = "Admob";
  static constexpr const char* KorvaNetworkName = "Korva";
  static constexpr double TIMEOUT = 4 * 3600.0;          // app-open ad lifetime, seconds
  static constexpr double RequestGuardSeconds = 600.0;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // --- date windows, on the local clock
  static bool IsCanRequestAds();
  bool IsCanRequestLoadingAds() const;
  static bool IsChildDirectedDate(const engine::DateTime& day);

  // --- banners
  void ShowBannerAds(engine::TextAnchor anchor);
  void HideBannerAds();
  int BannerState() const;
  void DestroyBanner();
  void RequestBannerDown();
  void RequestBannerTop();

  // --- interstitial
  bool IsInterstitialReady() const;
  void ShowInterstitial();
  void RequestInterstitial();
  void ShowInterstitialAds(const std::string& next);
  void ShowSpecialVideo(const std::string& next);

  // --- rewarded
  bool IsRewardedAdReady() const;
  void ShowRewardedAd();
  void RequestRewardedAd();
  bool IsRewardedVideoReady() const;
  bool IsCanShowReward() const;

  // --- second network
  bool IsVideoReady() const;
  void InitKorvaAds();
  void ReloadKorvaAds(const std::string& placementId);
  void ShowKorvaNonRewardedAd();
  void ShowKorvaRewardedAd();

  // --- native overlay. `target` is the rectangle in screen pixels (origin bottom
  // left) that the ad should cover; null stands for a missing rectangle.
  void RenderAd(const engine::Rect* target, engine::AdPosition position);
  void ShowNativeAd();
  void HideNativeAd();
  void DestroyAd();
  void RequestNativeAd();

  // --- app-open
  void ShowOpenAd();
  void RequestAppOpenAd();

  EventHandler InterstitialClosed;
  EventHandler RewardAdClosed;

  // Public state the callers read.
  std::shared_ptr<engine::InterstitialAd> interstitial;
  bool IsRewardFinished = false;
  bool AdsInitComplete = false;

  // Read-only views of the private state, for the scene flow and tests.
  bool isUpperBannerWanted() const { return IsUpperBanner; }
  bool isLowerBannerWanted() const { return IsLowerBanner; }
  bool isUpperBannerLoaded() const { return IsUpperBannerLoaded; }
  bool isLowerBannerLoaded() const { return IsLowerBannerLoaded; }
  const std::shared_ptr<engine::BannerView>& topBanner() const { return bannerViewTop; }
  const std::shared_ptr<engine::BannerView>& bottomBanner() const { return bannerViewDown; }
  const std::shared_ptr<engine::RewardedAd>& rewarded() const { return rewardedAd; }
  const std::shared_ptr<engine::AppOpenAd>& appOpenAd() const { return openAd; }
  const std::shared_ptr<engine::NativeOverlayAd>& nativeOverlayAd() const { return _nativeOverlayAd; }
  bool isKorvaAdsReady() const { return IsKorvaAdsReady; }
  bool isKorvaRewardAdsReady() const { return IsKorvaRewardAdsReady; }
  bool canShowOpenAdFlag() const { return canShowOpenAd; }
  bool childDirected() const { return childDirected_; }
  const std::string& nextSceneName() const { return NextSceneName; }

  // Second-network listener.
  void OnInitializationComplete() override;
  void OnInitializationFailed(engine::VideoAdsInitializationError error, const std::string& message) override;
  void OnVideoAdLoaded(const std::string& placementId) override;
  void OnVideoAdFailedToLoad(const std::string& placementId, engine::VideoAdsLoadError error,
                             const std::string& message) override;
  void OnVideoShowFailure(const std::string& placementId, engine::VideoAdsShowError error,
                          const std::string& message) override;
  void OnVideoShowStart(const std::string& placementId) override;
  void OnVideoShowClick(const std::string& placementId) override;
  void OnVideoShowComplete(const std::string& placementId, engine::VideoAdsShowCompletionState state) override;

 private:
  void HandleInitComplete(const engine::AdInitStatus* status);
  void HandleAppStateChanged(engine::AppState state);
  void HandleSceneInterstitialClosed();
  void HandleVideoEnded(const std::string& placementId);
  void AttachInterstitialHandlers(const std::shared_ptr<engine::InterstitialAd>& ad);
  void AttachRewardedHandlers(const std::shared_ptr<engine::RewardedAd>& ad);
  void AttachOpenAdHandlers(const std::shared_ptr<engine::AppOpenAd>& ad);
  void AttachNativeHandlers(const std::shared_ptr<engine::NativeOverlayAd>& ad);
  std::shared_ptr<engine::BannerView> CreateBanner(bool top);
  bool GuardAllows(bool& loadingFlag, double requestTime, const char* busyMessage) const;
  static double GameTime();
  static void RenderTemplateSafely(engine::NativeOverlayAd& ad, const engine::NativeTemplateStyle& style,
                                   engine::AdPosition position);

  bool isDuplicate_ = false;
  int appStateHandler_ = 0;
  bool childDirected_ = false;

  std::shared_ptr<engine::BannerView> bannerViewTop, bannerViewDown;
  bool IsUpperBanner = false, IsLowerBanner = false;
  bool IsUpperBannerLoaded = false, IsLowerBannerLoaded = false;

  bool IsInterstitialLoading = false;
  double beforeTime = 0;
  uint64_t interstitialSerial_ = 0;

  std::shared_ptr<engine::RewardedAd> rewardedAd;
  bool IsRewardAdLoading = false;
  double beforeRewardAdTime = 0;
  uint64_t rewardedSerial_ = 0;

  std::shared_ptr<engine::AppOpenAd> openAd;
  bool IsOpenAdLoading = false;
  double beforeOpenAdTime = 0;
  engine::DateTime _expireTime;
  bool canShowOpenAd = false;
  uint64_t openSerial_ = 0;

  std::shared_ptr<engine::NativeOverlayAd> _nativeOverlayAd;
  bool IsNativeAdLoading = false;
  double beforeNativeAdTime = 0;
  uint64_t nativeSerial_ = 0;

  bool IsKorvaAdsReady = false, IsKorvaRewardAdsReady = false;
  std::string NextSceneName;
  bool SceneVideo = false;
  bool IsInterstitialClosed = false, IsRewardAdClosed = false;
};
