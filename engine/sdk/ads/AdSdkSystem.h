#pragma once
// The per-engine core of the advertisement stand-ins: the queue that delivers every
// SDK callback on the main thread, the seeded fill decisions, the state of both
// networks, and the test pages drawn over the game.
//
// Frame timing: in OnFrameBegin (right after input) the pages read the touches they
// captured and advance their timers; in OnUpdate (after the behaviours' Update) the
// callbacks that are due are delivered, oldest first. A callback queued while others
// are delivered waits for the next frame. Latencies run on unscaled time, so a game
// paused with time scale 0 still gets its ads.
//
// Input: while a full-screen page is up it takes every new touch; banners and a shown
// native overlay take the touches that begin on them. The game sees none of those.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/sdk/ads/AdNetwork.h"
#include "engine/sdk/ads/AdSdkSettings.h"
#include "engine/sdk/ads/VideoAdNetwork.h"

namespace engine {

// For this long after a full-screen page appears a tap on it is no click (see
// HandleTouches); its close and skip buttons work at once.
inline constexpr double kPageTouchGuardSeconds = 0.5;

class AdSdkSystem final : public EngineSystem, public OverlayProducer {
 public:
  explicit AdSdkSystem(Engine& engine);
  ~AdSdkSystem() override;
  int Order() const override { return -900; }
  void OnFrameBegin() override;
  void OnUpdate() override;

  // Drawn above the game's own interface.
  int OverlayOrder() const override { return 1000; }
  void FillOverlay(OverlayDrawList& list, int screenWidth, int screenHeight) override;

  // Settings may change at any time (the script's "ads" command); the generator is
  // reseeded only by Configure.
  void Configure(const AdSdkSettings& settings);
  AdSdkSettings& settings() { return settings_; }
  void SetMode(AdFillMode mode) { settings_.mode = mode; }

  // A text picture for the pages' labels ("Test Ad", "Close", the countdown), made by
  // whoever owns the font. Without one the labels are drawn as plain bars.
  std::function<TexturePtr(const std::string& text, int pixelHeight)> labelMaker;

  // App-state notifications: the window's focus changes are noticed by themselves;
  // the script and tests call this.
  void NotifyAppState(AppState state);

  // --- What is on screen, for tests and the script ------------------------------
  enum class PageKind { None, Interstitial, Rewarded, AppOpen, Video, RewardedVideo };
  PageKind CurrentPage() const { return page_ ? page_->kind : PageKind::None; }
  bool IsPageShowing() const { return page_.has_value(); }
  bool IsCloseButtonVisible() const;
  bool IsSkipButtonVisible() const;
  bool IsRewardGranted() const { return page_ && page_->rewardGranted; }
  double PageSecondsLeft() const;  // of a rewarded countdown or a video; 0 otherwise
  // Buttons' screen rectangles (pixels, origin bottom-left) on the current screen.
  Rect CloseButtonRect() const;
  Rect SkipButtonRect() const;
  // As a finger would: press the close button (false when none is visible), the skip
  // button, or the page itself (a click).
  bool PressClose();
  bool PressSkip();
  bool TapPage();
  // Closes whatever page is up as a player would as soon as possible (skips a video,
  // closes a rewarded ad unwatched); false when none is up.
  bool Dismiss();
  // Banners and native overlays currently on screen.
  std::vector<std::shared_ptr<BannerView>> VisibleBanners() const;
  std::shared_ptr<NativeOverlayAd> VisibleNativeAd() const;
  // Taps a banner / the native overlay (a click).
  bool TapBanner(const std::shared_ptr<BannerView>& view);
  bool TapNativeAd();

  int PendingCallbacks() const { return static_cast<int>(queue_.size()); }
  // Load calls made so far by kind ("interstitial", "rewarded", "appopen", "native",
  // "banner", "video:<placement>").
  int LoadCount(const std::string& kind) const;

  // --- Used by the SDK classes ---------------------------------------------------
  void Post(std::function<void()> fn, double delaySeconds = 0);
  // Latency of the next load and whether it fills.
  double LoadLatency() const;
  bool DrawFill();
  void CountLoad(const std::string& kind) { ++loadCounts_[kind]; }

  RequestConfiguration requestConfiguration;
  bool raiseEventsOnMainThread = false;
  bool initialized = false;
  bool initializing = false;
  Event<AppState> appStateChanged;

  void OpenFullScreen(const std::shared_ptr<FullScreenAd>& ad, std::function<void(AdReward)> onReward);
  void RegisterBanner(const std::shared_ptr<BannerView>& view);
  void RegisterNative(const std::shared_ptr<NativeOverlayAd>& ad);

  // Second network.
  struct ListenerRef {
    void* listener = nullptr;
    std::shared_ptr<detail::ObjectLife> life;  // set when the listener is an Object
    bool alive() const { return listener && (!life || life->object); }
  };
  template <class L>
  static ListenerRef MakeListener(L* listener) {
    ListenerRef r;
    r.listener = listener;
    if (auto* o = dynamic_cast<Object*>(listener)) r.life = o->life();
    return r;
  }
  bool videoInitialized = false;
  bool videoInitializing = false;
  std::set<std::string> videoLoaded;
  std::set<std::string> videoLoading;
  std::map<std::string, std::map<std::string, std::string>> videoMetaData;
  void OpenVideo(const std::string& placementId, ListenerRef listener);

  Engine& engine() { return engine_; }
  float PixelsPerPoint() const;

 private:
  struct Page {
    PageKind kind = PageKind::None;
    std::weak_ptr<FullScreenAd> ad;
    std::function<void(AdReward)> onReward;
    std::string placement;
    ListenerRef videoListener;
    double openedAt = 0;
    bool rewardGranted = false;
    bool finished = false;  // a video reached its end
  };
  struct Pending {
    double due;
    uint64_t seq;
    std::function<void()> fn;
  };
  double Now() const;
  void ClosePage(bool skipped);
  void AdvancePage();
  void HandleTouches();
  bool Covers(Vector2 p) const;
  void DrawLabel(OverlayDrawList& list, const std::string& text, Rect area, Color color);
  void Prune();

  Engine& engine_;
  AdSdkSettings settings_;
  std::mt19937 rng_;
  std::vector<Pending> queue_;
  uint64_t seq_ = 0;
  std::optional<Page> page_;
  std::vector<std::weak_ptr<BannerView>> banners_;
  std::vector<std::weak_ptr<NativeOverlayAd>> natives_;
  std::map<std::string, int> loadCounts_;
  std::map<std::string, TexturePtr> labels_;
  int captureId_ = 0;
  std::map<int, double> touchBegan_;  // captured fingers: when each went down
  int backId_ = 0;
  bool lastFocused_ = true;
  bool drawnByRenderer_ = false;
};

// The current engine's stand-in core (created on first use).
AdSdkSystem& AdSdk();

}  // namespace engine
