#pragma once
// Stand-in of the ad network's SDK, as the game sees it: initialisation, request
// configuration, app-state notifications, banner views, interstitial, rewarded,
// app-open and native overlay ads. Loads complete after a latency and may fail (see
// AdSdkSettings); full-screen ads open a test page drawn over the game.
//
// Threading and timing: everything is called on the main thread, and every callback
// and event is queued and delivered by the engine's AdSdkSystem during the systems'
// update phase of a later frame (never inside the call that caused it), in the order
// it was queued. Handlers may therefore load scenes or create objects.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

class AdSdkSystem;

struct AdError {
  int code = 0;
  std::string message;
  std::string ToString() const { return message; }
};

// A paid event: value in micros of `currencyCode`.
struct AdValue {
  std::string currencyCode = "USD";
  int64_t value = 0;
};

struct AdReward {
  std::string type;
  double amount = 0;
};

struct AdRequest {
  std::vector<std::string> keywords;
};

enum class TagForChildDirectedTreatment { Unspecified, True, False };

struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
  TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
};

// Reported to the initialisation callback; null status means the start failed.
struct AdInitStatus {
  std::string adapterName = "stand-in";
  std::string description = "Ready";
};

enum class AppState { Foreground, Background };
const char* AppStateName(AppState state);  // "Foreground", "Background"

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Sizes in density-independent points; the stand-in draws 1 point = dpi / 160 pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  bool adaptive = false;
  // The network's standard banner (320 × 50).
  static AdSize Standard() { return {320, 50, false}; }
  // An anchored adaptive banner `width` points wide for the screen's current
  // orientation: about 15 % of the width, 50 to 90 points high (32 to 90 in landscape).
  static AdSize AnchoredAdaptive(int width);
  // The full width of the screen, in points.
  static int FullWidth();
};

struct NativeAdOptions {
  enum class MediaAspectRatio { Any, Landscape, Portrait, Square };
  enum class AdChoicesPlacement { TopLeft, TopRight, BottomLeft, BottomRight };
  MediaAspectRatio mediaAspectRatio = MediaAspectRatio::Any;
  AdChoicesPlacement adChoicesPlacement = AdChoicesPlacement::TopRight;
};

struct NativeTemplateStyle {
  std::string templateId = "medium";  // "small" or "medium"
};

// Static facade of the SDK for the current engine.
class AdNetwork {
 public:
  static void SetRequestConfiguration(const RequestConfiguration& configuration);
  static RequestConfiguration GetRequestConfiguration();
  // `onComplete` receives the status, or null when the start failed.
  static void Initialize(std::function<void(const AdInitStatus*)> onComplete);
  static bool IsInitialized();
  // The real SDK may call back on its own threads unless told otherwise; the stand-in
  // always uses the main thread and only records the wish.
  static void SetRaiseAdEventsOnMainThread(bool value);
  // Raised when the window loses or gains focus, and by NotifyAppState.
  static Event<AppState>& AppStateChanged();
};

// Common part of the full-screen ads.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  enum class Kind { Interstitial, Rewarded, AppOpen };
  virtual ~FullScreenAd() = default;

  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;
  Event<AdError> OnAdFullScreenContentFailed;

  // Loaded, not yet shown, not destroyed.
  bool CanShowAd() const;
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }
  Kind kind() const { return kind_; }
  const std::string& adUnitId() const { return adUnitId_; }

 protected:
  FullScreenAd(Kind kind, std::string adUnitId) : kind_(kind), adUnitId_(std::move(adUnitId)) {}
  void ShowPage(std::function<void(AdReward)> onReward);

 private:
  friend class AdSdkSystem;
  Kind kind_;
  std::string adUnitId_;
  bool shown_ = false;
  bool destroyed_ = false;
};

class InterstitialAd final : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd> ad, const AdError* error)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
  void Show();
  explicit InterstitialAd(std::string adUnitId) : FullScreenAd(Kind::Interstitial, std::move(adUnitId)) {}
};

class RewardedAd final : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, const AdError* error)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
  // `onReward` runs once the ad has been watched to the end, before the page closes.
  void Show(std::function<void(AdReward)> onReward);
  AdReward GetRewardItem() const;
  explicit RewardedAd(std::string adUnitId) : FullScreenAd(Kind::Rewarded, std::move(adUnitId)) {}
};

class AppOpenAd final : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, const AdError* error)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
  void Show();
  explicit AppOpenAd(std::string adUnitId) : FullScreenAd(Kind::AppOpen, std::move(adUnitId)) {}
};

// A banner strip at its anchor; hidden views keep their ad.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();

  Event<> OnBannerAdLoaded;
  Event<AdError> OnBannerAdLoadFailed;
  Event<> OnAdClicked;
  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;

  // A loaded view shows itself at once unless Hide was called before (as the real one).
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();

  bool IsLoaded() const { return loaded_; }
  bool IsVisible() const { return visible_ && loaded_ && !destroyed_; }
  bool IsDestroyed() const { return destroyed_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  // Screen pixels (origin bottom-left) of the strip on the current screen.
  Rect ScreenRect() const;

 private:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  friend class AdSdkSystem;
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
  bool visible_ = true;
  bool destroyed_ = false;
  uint64_t loadSerial_ = 0;
};

class NativeOverlayAd : public std::enable_shared_from_this<NativeOverlayAd> {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<NativeOverlayAd> ad, const AdError* error)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, const NativeAdOptions& options,
                   LoadCallback callback);

  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;

  // Lays the ad out with the template at `position`, with the template's own size or
  // with `size` (points). Throws std::runtime_error on a destroyed ad or an unknown
  // template, and std::invalid_argument on a size that is not positive.
  void RenderTemplate(const NativeTemplateStyle& style, AdPosition position);
  void RenderTemplate(const NativeTemplateStyle& style, AdSize size, AdPosition position);
  void Show();
  void Hide();
  void Destroy();

  bool IsRendered() const { return rendered_; }
  bool IsVisible() const { return rendered_ && visible_ && !destroyed_; }
  bool IsDestroyed() const { return destroyed_; }
  AdSize renderedSize() const { return size_; }
  AdPosition renderedPosition() const { return position_; }
  Rect ScreenRect() const;
  explicit NativeOverlayAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}

 private:
  friend class AdSdkSystem;
  std::string adUnitId_;
  AdSize size_{};
  AdPosition position_ = AdPosition::TopLeft;
  bool rendered_ = false;
  bool visible_ = false;
  bool destroyed_ = false;
  bool impressed_ = false;
};

}  // namespace engine
