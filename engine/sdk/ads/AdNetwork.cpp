/*
 * Implements the game's ad calls as state flags on the ad objects plus callbacks queued through
 * the shared AdSdkSystem. Initialize must have completed before a load can succeed; until then
 * loads report an error. A load decides its outcome when requested and delivers it after the
 * latency, as a new ad object for full-screen and native ads or as events on the existing view for
 * banners. Full-screen ads then hand themselves to the system to be shown, while banners and
 * native overlays only change flags and compute their rectangle on request.
 */
#include "engine/sdk/ads/AdNetwork.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/sdk/ads/AdSdkSystem.h"

namespace engine {

const char* AppStateName(AppState state) { return state == AppState::Background ? "Background" : "Foreground"; }

namespace {
AdError NoFill() { return AdError{3, "No fill."}; }
AdError NotInitialized() { return AdError{0, "The ad network is not initialized."}; }

// One load of a full-screen kind: the callback comes after the latency with an ad or
// an error.
template <class T>
void LoadFullScreen(const std::string& kind, const std::string& adUnitId,
                    std::function<void(std::shared_ptr<T>, const AdError*)> callback) {
  auto& sdk = AdSdk();
  // The request is counted before any early return, so loads without a callback or before
  // initialisation are counted too.
  sdk.CountLoad(kind);
  if (!callback) return;
  if (!sdk.initialized) {
    sdk.Post([callback] {
      AdError e = NotInitialized();
      callback(nullptr, &e);
    });
    return;
  }
  // The result is drawn at request time and captured, so a settings change during the latency does
  // not alter a load already under way.
  bool fill = sdk.DrawFill();
  sdk.Post(
      [callback, fill, adUnitId] {
        if (fill) {
          // The ad must be owned by a shared_ptr from the start, because showing it later calls
          // shared_from_this.
          callback(std::make_shared<T>(adUnitId), nullptr);
        } else {
          AdError e = NoFill();
          // The error lives on this stack frame, so the callback must copy it to keep it.
          callback(nullptr, &e);
        }
      },
      sdk.LoadLatency());
}
}  // namespace

AdSize AdSize::AnchoredAdaptive(int width) {
  auto& screen = Engine::Get().screen();
  bool landscape = screen.width > screen.height;
  float ppp = AdSdk().PixelsPerPoint();
  int screenHeightPt = static_cast<int>(screen.height / ppp);
  int h = static_cast<int>(std::lround(width * 0.15));
  // The upper bound is never below the lower one, which std::clamp requires. A width of 360 points
  // on a portrait screen 640 points high gives 54, within 50 to 90. A width of 640 on a landscape
  // screen 370 points high gives 96, cut to 55.
  int low = landscape ? 32 : 50;
  int high = std::min(90, std::max(low, static_cast<int>(screenHeightPt * 0.15)));
  return {width, std::clamp(h, low, high), true};
}

int AdSize::FullWidth() { return static_cast<int>(Engine::Get().screen().width / AdSdk().PixelsPerPoint()); }

void AdNetwork::SetRequestConfiguration(const RequestConfiguration& configuration) {
  AdSdk().requestConfiguration = configuration;
}
RequestConfiguration AdNetwork::GetRequestConfiguration() { return AdSdk().requestConfiguration; }

void AdNetwork::Initialize(std::function<void(const AdInitStatus*)> onComplete) {
  auto& sdk = AdSdk();
  // A repeated call after success still answers through the queue, so callers see the same
  // asynchronous behaviour each time.
  if (sdk.initialized) {
    if (onComplete)
      sdk.Post([onComplete] {
        AdInitStatus status;
        onComplete(&status);
      });
    return;
  }
  sdk.initializing = true;
  bool fails = sdk.settings().initFails;
  AdSdkSystem* self = &sdk;
  sdk.Post(
      [self, onComplete, fails] {
        self->initializing = false;
        // A failed start leaves initialized false, so a later Initialize call goes through the
        // whole start again.
        if (fails) {
          if (onComplete) onComplete(nullptr);
          return;
        }
        // Set before the callback runs, so that the callback can begin loading ads straight away.
        self->initialized = true;
        AdInitStatus status;
        if (onComplete) onComplete(&status);
      },
      sdk.settings().initLatencySeconds);
}

bool AdNetwork::IsInitialized() { return AdSdk().initialized; }
void AdNetwork::SetRaiseAdEventsOnMainThread(bool value) { AdSdk().raiseEventsOnMainThread = value; }
Event<AppState>& AdNetwork::AppStateChanged() { return AdSdk().appStateChanged; }

// --- full-screen ads -------------------------------------------------------------

bool FullScreenAd::CanShowAd() const { return !shown_ && !destroyed_; }

void FullScreenAd::Destroy() { destroyed_ = true; }

// Passes shared ownership of the ad to the system, so the object must already be held by a
// shared_ptr; otherwise shared_from_this throws std::bad_weak_ptr.
void FullScreenAd::ShowPage(std::function<void(AdReward)> onReward) {
  AdSdk().OpenFullScreen(shared_from_this(), std::move(onReward));
}

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
  LoadFullScreen<InterstitialAd>("interstitial", adUnitId, std::move(callback));
}
void InterstitialAd::Show() { ShowPage(nullptr); }

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
  LoadFullScreen<RewardedAd>("rewarded", adUnitId, std::move(callback));
}
void RewardedAd::Show(std::function<void(AdReward)> onReward) {
  // An empty callback still needs a page that counts down.
  if (!onReward) onReward = [](AdReward) {};
  ShowPage(std::move(onReward));
}
// Reads the settings at the time of the call, so the reward is not fixed when the ad loads.
AdReward RewardedAd::GetRewardItem() const {
  auto& s = AdSdk().settings();
  return AdReward{s.rewardType, s.rewardAmount};
}

void AppOpenAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
  LoadFullScreen<AppOpenAd>("appopen", adUnitId, std::move(callback));
}
void AppOpenAd::Show() { ShowPage(nullptr); }

// --- banners -----------------------------------------------------------------------

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

BannerView::~BannerView() = default;

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
  // The constructor is private, which rules out std::make_shared. The shared_ptr must exist before
  // LoadAd can take a weak reference to the view.
  std::shared_ptr<BannerView> view(new BannerView(std::move(adUnitId), size, position));
  AdSdk().RegisterBanner(view);
  return view;
}

void BannerView::LoadAd(const AdRequest&) {
  auto& sdk = AdSdk();
  sdk.CountLoad("banner");
  if (destroyed_) return;
  // Each load outdates the ones before it. If a second load starts while the first is pending, the
  // first finds serial 1 against 2 and ends without raising an event.
  uint64_t serial = ++loadSerial_;
  // Queued work holds a weak reference, so a pending load does not keep a discarded view alive.
  std::weak_ptr<BannerView> weak = shared_from_this();
  if (!sdk.initialized) {
    sdk.Post([weak, serial] {
      auto self = weak.lock();
      if (!self || self->destroyed_ || self->loadSerial_ != serial) return;
      self->OnBannerAdLoadFailed.Invoke(NotInitialized());
    });
    return;
  }
  bool fill = sdk.DrawFill();
  AdSdkSystem* system = &sdk;
  sdk.Post(
      [weak, serial, fill, system] {
        auto self = weak.lock();
        if (!self || self->destroyed_ || self->loadSerial_ != serial) return;
        if (!fill) {
          // A failed reload also clears the earlier success, so a banner that was showing stops
          // being visible.
          self->loaded_ = false;
          self->OnBannerAdLoadFailed.Invoke(NoFill());
          return;
        }
        self->loaded_ = true;
        self->OnBannerAdLoaded.Invoke();
        // Tested after the loaded event, so a handler that calls Hide or Destroy prevents the
        // impression and the paid event.
        if (self->IsVisible()) {
          system->Post([weak] {
            if (auto s = weak.lock(); s && !s->destroyed_) {
              s->OnAdImpressionRecorded.Invoke();
              // The value is in micros: 200 means 0.0002 USD.
              s->OnAdPaid.Invoke(AdValue{"USD", 200});
            }
          });
        }
      },
      sdk.LoadLatency());
}

void BannerView::Show() { visible_ = true; }
void BannerView::Hide() { visible_ = false; }
void BannerView::Destroy() {
  destroyed_ = true;
  visible_ = false;
}

namespace {
// Converts points to pixels with the origin at the bottom left, so top anchors subtract the
// height. At 2 pixels per point, a 320 by 50 banner on a 1080 by 1920 screen is 640 by 100; Top
// puts it at x 220, y 1820.
Rect PlaceOnScreen(AdSize size, AdPosition position) {
  auto& screen = Engine::Get().screen();
  float ppp = AdSdk().PixelsPerPoint();
  float w = size.width * ppp, h = size.height * ppp;
  float W = static_cast<float>(screen.width), H = static_cast<float>(screen.height);
  float cx = (W - w) / 2;
  switch (position) {
    case AdPosition::Top: return {cx, H - h, w, h};
    case AdPosition::Bottom: return {cx, 0, w, h};
    case AdPosition::TopLeft: return {0, H - h, w, h};
    case AdPosition::TopRight: return {W - w, H - h, w, h};
    case AdPosition::BottomLeft: return {0, 0, w, h};
    case AdPosition::BottomRight: return {W - w, 0, w, h};
    case AdPosition::Center: return {cx, (H - h) / 2, w, h};
  }
  return {cx, 0, w, h};
}
}  // namespace

Rect BannerView::ScreenRect() const { return PlaceOnScreen(size_, position_); }

// --- native overlay ------------------------------------------------------------------

void NativeOverlayAd::Load(const std::string& adUnitId, const AdRequest&, const NativeAdOptions&,
                           LoadCallback callback) {
  auto& sdk = AdSdk();
  LoadFullScreen<NativeOverlayAd>("native", adUnitId,
                                  [callback, &sdk](std::shared_ptr<NativeOverlayAd> ad, const AdError* error) {
                                    // Registered before the caller's callback, so the system
                                    // already knows the ad when the game renders or shows it. This
                                    // wrapper is never empty, so the load runs even when the
                                    // caller passed no callback.
                                    if (ad) sdk.RegisterNative(ad);
                                    if (callback) callback(std::move(ad), error);
                                  });
}

namespace {
AdSize TemplateSize(const NativeTemplateStyle& style) {
  if (style.templateId == "small") return {320, 100, false};
  if (style.templateId == "medium") return {320, 250, false};
  throw std::runtime_error("Unknown native template \"" + style.templateId + "\"");
}
}  // namespace

void NativeOverlayAd::RenderTemplate(const NativeTemplateStyle& style, AdPosition position) {
  if (destroyed_) throw std::runtime_error("RenderTemplate called on a destroyed native overlay ad");
  // TemplateSize throws on an unknown template before anything is assigned, so a failed call
  // leaves the previous layout intact.
  size_ = TemplateSize(style);
  position_ = position;
  rendered_ = true;
}

void NativeOverlayAd::RenderTemplate(const NativeTemplateStyle& style, AdSize size, AdPosition position) {
  if (destroyed_) throw std::runtime_error("RenderTemplate called on a destroyed native overlay ad");
  // Called only to reject an unknown template; the size it returns is dropped in favour of the
  // caller's.
  TemplateSize(style);
  if (size.width <= 0 || size.height <= 0)
    throw std::invalid_argument("Native ad size must be positive, got " + std::to_string(size.width) + "x" +
                                std::to_string(size.height));
  size_ = size;
  position_ = position;
  rendered_ = true;
}

void NativeOverlayAd::Show() {
  if (destroyed_) return;
  visible_ = true;
  // The impression is reported once per ad, and only by a Show that follows RenderTemplate. The
  // flag is set before queueing, so two calls in one frame still queue a single report.
  if (rendered_ && !impressed_) {
    impressed_ = true;
    std::weak_ptr<NativeOverlayAd> weak = shared_from_this();
    AdSdk().Post([weak] {
      if (auto s = weak.lock(); s && !s->destroyed_) {
        s->OnAdImpressionRecorded.Invoke();
        s->OnAdPaid.Invoke(AdValue{"USD", 500});
      }
    });
  }
}
void NativeOverlayAd::Hide() { visible_ = false; }
void NativeOverlayAd::Destroy() {
  destroyed_ = true;
  visible_ = false;
}
Rect NativeOverlayAd::ScreenRect() const { return PlaceOnScreen(size_, position_); }

}  // namespace engine
