/*
 * Runs test advertisements inside the engine, from opening a page to reporting its end. Opening
 * stores a single page in page_; each frame captured touches are applied to it first, then its
 * timers move on, and closing empties page_. The listeners and events of ads hear of these steps
 * only through queue_, which Post fills and OnUpdate empties, so a page's state is already changed
 * when they run. Banners and native overlays are held weakly and draw and take taps beside the
 * page. The drawing code asks the same visibility and rectangle methods as the touch code, so a
 * drawn button is also a pressable one.
 */
#include "engine/sdk/ads/AdSdkSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

namespace engine {

AdSdkSystem& AdSdk() { return Engine::Get().System<AdSdkSystem>(); }

// settings_ is declared before rng_, so its default seed is set when the generator is built from
// it. The body seeds again after reading the file, which may have brought another seed.
AdSdkSystem::AdSdkSystem(Engine& engine) : engine_(engine), rng_(settings_.seed) {
  // The desktop game's player can shape the stand-ins with "ads.json" in the data folder.
  const std::string& data = engine_.application().dataPath;
  if (!data.empty()) {
    LoadAdSdkSettingsFile(data + "/ads.json", settings_);
    rng_.seed(settings_.seed);
  }
  // Starts from the real focus, so the first frame does not report a change that never happened.
  lastFocused_ = engine_.application().isFocused;
  captureId_ = engine_.System<InputState>().AddPointerCapture(
      1000, [this](Vector2 p) { return Covers(p); }, "an advertisement");
  // A phone's back key on a full-screen page closes it when it may be closed (or skips
  // a video that may be skipped); either way the game beneath does not see the key.
  backId_ = engine_.System<InputState>().AddBackHandler(1000, [this] {
    if (!IsPageShowing()) return false;
    // Close is tried before skip. When neither is allowed yet, as in the first seconds of a video,
    // the key is still used up and the page stays.
    if (!PressClose()) PressSkip();
    return true;
  });
}

AdSdkSystem::~AdSdkSystem() {
  // Input was created before this system, so it is destroyed after it.
  if (auto* input = engine_.FindSystem<InputState>()) {
    // Both registrations hold lambdas that capture this, so they must be gone before the object
    // is.
    input->RemovePointerCapture(captureId_);
    input->RemoveBackHandler(backId_);
  }
  // A renderer made after this system is already gone (systems die newest first).
  if (auto* render = engine_.FindSystem<RenderSystem>(); render && drawnByRenderer_) render->RemoveOverlayProducer(this);
}

// Restarts the sequence of fills even when the seed is unchanged. An open page reads the new
// lengths at once, but callbacks already queued keep the due time they were given.
void AdSdkSystem::Configure(const AdSdkSettings& settings) {
  settings_ = settings;
  rng_.seed(settings.seed);
}

double AdSdkSystem::Now() const { return engine_.time().unscaledTime; }

// One point is a pixel at 160 dpi, so 320 dpi gives 2. A dpi of zero or less, meaning none is
// known, counts as one pixel per point.
float AdSdkSystem::PixelsPerPoint() const {
  float dpi = engine_.screen().dpi;
  return dpi > 0 ? dpi / 160.0f : 1.0f;
}

// The due time is fixed here: at time 12.0 a delay of 0.3 is due at 12.3, and a negative delay
// counts as zero. seq_ numbers the calls, so that callbacks due at the same moment keep their
// order.
void AdSdkSystem::Post(std::function<void()> fn, double delaySeconds) {
  queue_.push_back(Pending{Now() + std::max(0.0, delaySeconds), seq_++, std::move(fn)});
}

double AdSdkSystem::LoadLatency() const {
  return settings_.mode == AdFillMode::Slow ? settings_.slowLatencySeconds : settings_.loadLatencySeconds;
}

// Decides one load and moves the generator on by one step, except in NoFill mode, which leaves it
// where it was. The draw lies in [0, 1), so a rate of 0 always fills, a rate of 1 never does, and
// with 0.25 a draw of 0.2 fails while 0.25 fills.
bool AdSdkSystem::DrawFill() {
  if (settings_.mode == AdFillMode::NoFill) return false;
  // Always draw, so the sequence of fills does not depend on the rate.
  double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
  return u >= settings_.fillFailureRate;
}

int AdSdkSystem::LoadCount(const std::string& kind) const {
  // Looks up with find, since operator[] would add an entry for a kind that was never loaded.
  auto it = loadCounts_.find(kind);
  return it == loadCounts_.end() ? 0 : it->second;
}

void AdSdkSystem::NotifyAppState(AppState state) {
  Post([this, state] { appStateChanged.Invoke(state); });
}

void AdSdkSystem::RegisterBanner(const std::shared_ptr<BannerView>& view) { banners_.push_back(view); }
void AdSdkSystem::RegisterNative(const std::shared_ptr<NativeOverlayAd>& ad) { natives_.push_back(ad); }

// Drops entries whose object is gone or was destroyed by the game while someone still holds it.
// The rest keep their order of registration, which decides who is found first by a tap.
void AdSdkSystem::Prune() {
  std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) {
    auto s = w.lock();
    return !s || s->destroyed_;
  });
  std::erase_if(natives_, [](const std::weak_ptr<NativeOverlayAd>& w) {
    auto s = w.lock();
    return !s || s->destroyed_;
  });
}

// --- frame -----------------------------------------------------------------------

void AdSdkSystem::OnFrameBegin() {
  // The renderer may be created later than this system, so this is tried each frame until one
  // exists, and the flag keeps it to a single registration.
  if (!drawnByRenderer_) {
    if (auto* render = engine_.FindSystem<RenderSystem>()) {
      render->AddOverlayProducer(this);
      drawnByRenderer_ = true;
    }
  }
  bool focused = engine_.application().isFocused;
  if (focused != lastFocused_) {
    lastFocused_ = focused;
    NotifyAppState(focused ? AppState::Foreground : AppState::Background);
  }
  Prune();
  // Touches go before timers: a video's close button can take a tap only from the frame after
  // AdvancePage has marked the video finished.
  HandleTouches();
  AdvancePage();
}

void AdSdkSystem::OnUpdate() {
  double now = Now();
  // Due callbacks are moved to a local list before any runs, because a callback may call Post, and
  // growing queue_ while walking it would invalidate the loop.
  std::vector<Pending> due;
  for (auto& p : queue_)
    if (p.due <= now) due.push_back(std::move(p));
  std::erase_if(queue_, [](const Pending& p) { return !p.fn; });
  // Sorts by due time, then by order of posting. An entry due at 1.0 with seq 7 runs before one
  // due at 1.3 with seq 5.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& p : due) p.fn();
}

// --- full-screen pages ---------------------------------------------------------------

void AdSdkSystem::OpenFullScreen(const std::shared_ptr<FullScreenAd>& ad, std::function<void(AdReward)> onReward) {
  std::weak_ptr<FullScreenAd> weak = ad;
  // Failures are queued as well, so the caller never gets the event from inside its own call. The
  // weak pointer lets an ad that is released meanwhile drop the event.
  auto fail = [this, weak](AdError e) {
    Post([weak, e] {
      if (auto a = weak.lock()) a->OnAdFullScreenContentFailed.Invoke(e);
    });
  };
  if (ad->destroyed_) return fail(AdError{1, "The ad has been destroyed."});
  if (ad->shown_) return fail(AdError{2, "The ad has already been shown."});
  // Refused before shown_ is set, so this ad can still be shown once the other page has closed.
  if (page_) return fail(AdError{3, "Another ad is already showing."});
  if (settings_.mode == AdFillMode::FailShow) {
    // The ad is used up, as a real one that failed to present.
    ad->shown_ = true;
    return fail(AdError{4, "The ad failed to show (ads fail-show)."});
  }
  // An ad can be shown once. The page itself is up as soon as this method returns, while the
  // opened event waits for the queue.
  ad->shown_ = true;
  Page page;
  switch (ad->kind()) {
    case FullScreenAd::Kind::Interstitial: page.kind = PageKind::Interstitial; break;
    case FullScreenAd::Kind::Rewarded: page.kind = PageKind::Rewarded; break;
    case FullScreenAd::Kind::AppOpen: page.kind = PageKind::AppOpen; break;
  }
  page.ad = ad;
  page.onReward = std::move(onReward);
  page.openedAt = Now();
  page_ = std::move(page);
  Post([weak] {
    if (auto a = weak.lock()) {
      a->OnAdFullScreenContentOpened.Invoke();
      a->OnAdImpressionRecorded.Invoke();
      a->OnAdPaid.Invoke(AdValue{"USD", 1500});
    }
  });
}

// Expects that no page is open, which VideoAdNetwork::Show checks; an open page would be replaced
// here without its closing callback. Any placement other than the rewarded one becomes a plain
// video, which can be skipped.
void AdSdkSystem::OpenVideo(const std::string& placementId, ListenerRef listener) {
  Page page;
  page.kind = placementId == VideoAdNetwork::kRewardedPlacement ? PageKind::RewardedVideo : PageKind::Video;
  page.placement = placementId;
  page.videoListener = listener;
  page.openedAt = Now();
  page_ = std::move(page);
  Post([listener, placementId] {
    if (listener.alive()) static_cast<VideoAdsShowListener*>(listener.listener)->OnVideoShowStart(placementId);
  });
}

void AdSdkSystem::AdvancePage() {
  if (!page_) return;
  double elapsed = Now() - page_->openedAt;
  // The flag makes the reward a single event, though this runs every frame. With 5 seconds to
  // watch, a page opened at 20.0 grants it in the first frame at or after 25.0, and stays open
  // until it is closed.
  if (page_->kind == PageKind::Rewarded && !page_->rewardGranted && elapsed >= settings_.rewardedSeconds) {
    page_->rewardGranted = true;
    // A copy goes into the queue, so the reward still arrives if the page is closed before
    // delivery.
    auto onReward = page_->onReward;
    AdReward reward{settings_.rewardType, settings_.rewardAmount};
    if (onReward) Post([onReward, reward] { onReward(reward); });
  }
  if ((page_->kind == PageKind::Video || page_->kind == PageKind::RewardedVideo) && elapsed >= settings_.videoSeconds)
    page_->finished = true;
}

void AdSdkSystem::ClosePage(bool skipped) {
  if (!page_) return;
  // The page is taken out and page_ emptied before anything is posted, so a handler of the closing
  // event finds the screen free and can open the next ad.
  Page page = std::move(*page_);
  page_.reset();
  if (page.kind == PageKind::Video || page.kind == PageKind::RewardedVideo) {
    // Having finished outweighs skipped. A rewarded video closed before its end is neither, and
    // reports Unknown.
    auto state = page.finished ? VideoAdsShowCompletionState::Completed
                               : (skipped ? VideoAdsShowCompletionState::Skipped : VideoAdsShowCompletionState::Unknown);
    auto listener = page.videoListener;
    auto placement = page.placement;
    Post([listener, placement, state] {
      if (listener.alive())
        static_cast<VideoAdsShowListener*>(listener.listener)->OnVideoShowComplete(placement, state);
    });
    return;
  }
  std::weak_ptr<FullScreenAd> weak = page.ad;
  Post([weak] {
    if (auto a = weak.lock()) a->OnAdFullScreenContentClosed.Invoke();
  });
}

// Interstitial, app-open and rewarded pages can be closed from the start, a rewarded one even
// before its reward; videos only once they have finished.
bool AdSdkSystem::IsCloseButtonVisible() const {
  if (!page_) return false;
  switch (page_->kind) {
    case PageKind::Video:
    case PageKind::RewardedVideo: return page_->finished;
    default: return true;
  }
}

// Rewarded videos never offer a skip. With the default settings a plain video shows the button
// from 3 seconds until it finishes at 6.
bool AdSdkSystem::IsSkipButtonVisible() const {
  return page_ && page_->kind == PageKind::Video && !page_->finished &&
         Now() - page_->openedAt >= settings_.videoSkipAfterSeconds;
}

double AdSdkSystem::PageSecondsLeft() const {
  if (!page_) return 0;
  double elapsed = Now() - page_->openedAt;
  if (page_->kind == PageKind::Rewarded) return std::max(0.0, settings_.rewardedSeconds - elapsed);
  if (page_->kind == PageKind::Video || page_->kind == PageKind::RewardedVideo)
    return std::max(0.0, settings_.videoSeconds - elapsed);
  return 0;
}

namespace {
// Buttons take 8% of the shorter side, so they keep their size when the screen turns, but at least
// 40 pixels: a 1080 by 1920 screen gives 86.4, a shorter side of 400 gives 40 instead of 32.
float ButtonSize(const ScreenState& s) { return std::max(40.0f, 0.08f * std::min(s.width, s.height)); }
}  // namespace

// Top right corner, since y grows upwards, with a margin of 0.3 button sizes. A size of 100 on a
// 1250 by 2000 screen puts the corner at (1120, 1870).
Rect AdSdkSystem::CloseButtonRect() const {
  auto& s = engine_.screen();
  float b = ButtonSize(s), m = b * 0.3f;
  return {s.width - b - m, s.height - b - m, b, b};
}

Rect AdSdkSystem::SkipButtonRect() const {
  auto& s = engine_.screen();
  float b = ButtonSize(s), m = b * 0.3f;
  return {s.width - 3 * b - m, b * 0.5f, 3 * b, b};
}

bool AdSdkSystem::PressClose() {
  if (!IsCloseButtonVisible()) return false;
  ClosePage(false);
  return true;
}

bool AdSdkSystem::PressSkip() {
  if (!IsSkipButtonVisible()) return false;
  ClosePage(true);
  return true;
}

// Only reports the click; the page stays open. The guard time after opening is applied in
// HandleTouches, so a direct call here counts at once.
bool AdSdkSystem::TapPage() {
  if (!page_) return false;
  if (page_->kind == PageKind::Video || page_->kind == PageKind::RewardedVideo) {
    auto listener = page_->videoListener;
    auto placement = page_->placement;
    Post([listener, placement] {
      if (listener.alive()) static_cast<VideoAdsShowListener*>(listener.listener)->OnVideoShowClick(placement);
    });
  } else {
    std::weak_ptr<FullScreenAd> weak = page_->ad;
    Post([weak] {
      if (auto a = weak.lock()) a->OnAdClicked.Invoke();
    });
  }
  return true;
}

// Does not wait for the buttons: a plain video dismissed after one second already reports Skipped.
bool AdSdkSystem::Dismiss() {
  if (!page_) return false;
  // A player who wants out presses whatever gets them out: skip, else close; a video
  // without either yet is left unfinished.
  bool skip = page_->kind == PageKind::Video && !page_->finished;
  ClosePage(skip);
  return true;
}

std::vector<std::shared_ptr<BannerView>> AdSdkSystem::VisibleBanners() const {
  std::vector<std::shared_ptr<BannerView>> out;
  for (auto& w : banners_)
    if (auto b = w.lock(); b && b->IsVisible()) out.push_back(b);
  return out;
}

// Gives the first registered overlay that is visible. Touches, taps and drawing all go through
// this method, so a second visible one is neither drawn nor tapped.
std::shared_ptr<NativeOverlayAd> AdSdkSystem::VisibleNativeAd() const {
  for (auto& w : natives_)
    if (auto n = w.lock(); n && n->IsVisible()) return n;
  return nullptr;
}

bool AdSdkSystem::TapBanner(const std::shared_ptr<BannerView>& view) {
  if (!view || !view->IsVisible()) return false;
  std::weak_ptr<BannerView> weak = view;
  Post([weak] {
    // Checked again at delivery, as the game may destroy the banner between the tap and the
    // callback.
    if (auto b = weak.lock(); b && !b->destroyed_) b->OnAdClicked.Invoke();
  });
  return true;
}

bool AdSdkSystem::TapNativeAd() {
  auto n = VisibleNativeAd();
  if (!n) return false;
  std::weak_ptr<NativeOverlayAd> weak = n;
  Post([weak] {
    if (auto a = weak.lock(); a && !a->destroyed_) a->OnAdClicked.Invoke();
  });
  return true;
}

// --- input -------------------------------------------------------------------------

bool AdSdkSystem::Covers(Vector2 p) const {
  if (page_) return true;
  for (auto& w : banners_)
    if (auto b = w.lock(); b && b->IsVisible() && b->ScreenRect().Contains(p)) return true;
  if (auto n = VisibleNativeAd(); n && n->ScreenRect().Contains(p)) return true;
  return false;
}

void AdSdkSystem::HandleTouches() {
  auto* input = engine_.FindSystem<InputState>();
  if (!input) return;
  for (const Touch& t : input->CapturedTouches(captureId_)) {
    if (t.phase == TouchPhase::Began) touchBegan_[t.fingerId] = Now();
    if (t.phase == TouchPhase::Canceled) touchBegan_.erase(t.fingerId);
    if (t.phase != TouchPhase::Ended) continue;
    Vector2 p = t.position;
    auto began = touchBegan_.find(t.fingerId);
    // A finger with no recorded start gets a time long before any page, so lifting it can press a
    // button but never counts as a click on the page.
    const double beganAt = began == touchBegan_.end() ? -1e9 : began->second;
    if (began != touchBegan_.end()) touchBegan_.erase(began);
    // Asked anew for each touch, because an earlier one in this loop may have closed the page. The
    // place where the finger lifts decides what is hit.
    if (page_) {
      if (IsCloseButtonVisible() && CloseButtonRect().Contains(p))
        PressClose();
      else if (IsSkipButtonVisible() && SkipButtonRect().Contains(p))
        PressSkip();
      else if (beganAt >= page_->openedAt + kPageTouchGuardSeconds)
        TapPage();
      // else: the page came up under a finger, or the tap began in its first half
      // second; that tap was meant for the game and is nobody's click.
      continue;
    }
    bool done = false;
    for (auto& b : VisibleBanners())
      if (b->ScreenRect().Contains(p)) {
        TapBanner(b);
        done = true;
        break;
      }
    if (!done) {
      if (auto n = VisibleNativeAd(); n && n->ScreenRect().Contains(p)) TapNativeAd();
    }
  }
}

// --- drawing -----------------------------------------------------------------------

void AdSdkSystem::DrawLabel(OverlayDrawList& list, const std::string& text, Rect area, Color color) {
  int pixelHeight = std::max(8, static_cast<int>(area.height));
  if (labelMaker) {
    // The height is part of the key, so the same text at two sizes gets two pictures.
    std::string key = text + "#" + std::to_string(pixelHeight);
    auto it = labels_.find(key);
    if (it == labels_.end()) {
      if (labels_.size() > 64) labels_.clear();  // countdown texts change every second
      // An empty result is stored too, so a text that could not be made is not tried again every
      // frame; it is drawn as a bar.
      it = labels_.emplace(key, labelMaker(text, pixelHeight)).first;
    }
    if (TexturePtr tex = it->second; tex && tex->height() > 0) {
      // Keeps the picture's proportions: 200 by 40 pixels in an area 20 high becomes 100 wide,
      // centred, even if that is wider than the area.
      float w = tex->width() * area.height / tex->height();
      OverlayQuad q;
      q.rect = {area.center().x - w / 2, area.y, w, area.height};
      q.texture = tex;
      q.color = color;
      list.Add(q);
      return;
    }
  }
  // No font: a bar as wide as the text would be.
  float w = std::min(area.width, area.height * 0.6f * static_cast<float>(text.size()));
  // Also reached when the picture is missing or has no height. "Skip" in an area 20 high gives a
  // bar 48 wide and 8 high, if the area has room for it.
  OverlayQuad q;
  q.rect = {area.center().x - w / 2, area.y + area.height * 0.3f, w, area.height * 0.4f};
  q.color = color;
  list.Add(q);
}

void AdSdkSystem::FillOverlay(OverlayDrawList& list, int W, int H) {
  const Color banner{0.95f, 0.95f, 0.85f, 1}, ink{0.1f, 0.1f, 0.15f, 1}, accent{0.2f, 0.5f, 0.9f, 1};
  for (auto& b : VisibleBanners()) {
    Rect r = b->ScreenRect();
    list.Add(OverlayQuad{r, {0, 0, 1, 1}, banner, nullptr, {}, 0});
    list.Add(OverlayQuad{{r.x, r.y, r.width, 2}, {0, 0, 1, 1}, accent, nullptr, {}, 0});
    DrawLabel(list, "Test Ad", {r.x, r.y + r.height * 0.2f, r.width, r.height * 0.6f}, ink);
  }
  if (auto n = VisibleNativeAd()) {
    Rect r = n->ScreenRect();
    list.Add(OverlayQuad{r, {0, 0, 1, 1}, banner, nullptr, {}, 0});
    list.Add(OverlayQuad{{r.x, r.yMax() - 4, r.width, 4}, {0, 0, 1, 1}, accent, nullptr, {}, 0});
    DrawLabel(list, "Test Ad", {r.x, r.y + r.height * 0.4f, r.width, std::min(40.0f, r.height * 0.3f)}, ink);
  }
  // The page is added after the banners and the overlay, so that its full-screen background lies
  // over them.
  if (!page_) return;
  float w = static_cast<float>(W), h = static_cast<float>(H);
  list.Add(OverlayQuad{{0, 0, w, h}, {0, 0, 1, 1}, {0.08f, 0.08f, 0.1f, 1}, nullptr, {}, 0});
  Rect panel{w * 0.1f, h * 0.2f, w * 0.8f, h * 0.6f};
  list.Add(OverlayQuad{panel, {0, 0, 1, 1}, {0.96f, 0.96f, 0.96f, 1}, nullptr, {}, 0});
  float lh = std::max(16.0f, h * 0.08f);
  DrawLabel(list, "Test Ad", {panel.x, panel.center().y, panel.width, lh}, ink);
  const char* sub = "Interstitial";
  switch (page_->kind) {
    case PageKind::Rewarded: sub = "Rewarded"; break;
    case PageKind::AppOpen: sub = "App Open"; break;
    case PageKind::Video: sub = "Video"; break;
    case PageKind::RewardedVideo: sub = "Rewarded Video"; break;
    default: break;
  }
  DrawLabel(list, sub, {panel.x, panel.center().y - lh * 1.2f, panel.width, lh * 0.6f}, accent);
  double total = page_->kind == PageKind::Rewarded ? settings_.rewardedSeconds
                 : (page_->kind == PageKind::Video || page_->kind == PageKind::RewardedVideo) ? settings_.videoSeconds
                                                                                              : 0;
  // Interstitial and app-open pages have a total of 0, so they get no progress bar and the
  // division below is never by zero.
  if (total > 0) {
    double left = PageSecondsLeft();
    // With 2 of 5 seconds left the bar covers 0.6 of the width.
    float frac = static_cast<float>(1.0 - left / total);
    list.Add(OverlayQuad{{0, 0, w * frac, std::max(6.0f, h * 0.012f)}, {0, 0, 1, 1}, accent, nullptr, {}, 0});
    if (page_->kind == PageKind::Rewarded) {
      // Rounded up, so 4.2 seconds left reads 5 and the text does not reach 0 while time remains.
      std::string text = page_->rewardGranted ? "Reward granted"
                                              : "Reward in " + std::to_string(static_cast<int>(std::ceil(left)));
      DrawLabel(list, text, {panel.x, panel.y + lh * 0.5f, panel.width, lh * 0.5f}, ink);
    }
  }
  if (IsCloseButtonVisible()) {
    Rect c = CloseButtonRect();
    list.Add(OverlayQuad{c, {0, 0, 1, 1}, {0.85f, 0.85f, 0.85f, 1}, nullptr, {}, 0});
    // An X from two bars, readable without a font.
    Rect bar{c.x + c.width * 0.15f, c.center().y - c.height * 0.06f, c.width * 0.7f, c.height * 0.12f};
    list.Add(OverlayQuad{bar, {0, 0, 1, 1}, ink, nullptr, {}, 45});
    list.Add(OverlayQuad{bar, {0, 0, 1, 1}, ink, nullptr, {}, -45});
  }
  if (IsSkipButtonVisible()) {
    Rect s = SkipButtonRect();
    list.Add(OverlayQuad{s, {0, 0, 1, 1}, {0.85f, 0.85f, 0.85f, 1}, nullptr, {}, 0});
    DrawLabel(list, "Skip", {s.x, s.y + s.height * 0.2f, s.width, s.height * 0.6f}, ink);
  }
}

}  // namespace engine
