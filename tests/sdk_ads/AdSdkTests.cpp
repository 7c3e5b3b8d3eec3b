// The advertisement stand-ins seen from the game's side: loads that complete after a
// latency on a later frame, seeded fills, the test pages and their buttons, banners,
// native overlays, the video network's placements, and input that never leaks to the
// game beneath an ad.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/sdk/ads/AdNetwork.h"
#include "engine/sdk/ads/AdSdkSystem.h"
#include "engine/sdk/ads/VideoAdNetwork.h"

namespace engine {
namespace {

// Drives the simulated ad SDK and its video network through a headless engine, checking what the
// game would see frame by frame. Each fixture test gets a new engine and short fixed latencies,
// and time passes only when a test steps frames, so delays turn into frame counts at 60 frames a
// second. The usual path is initialise, load, step until the answer comes, show, then step again,
// because a call changes page state at once while its callbacks arrive on a later step. Handlers
// append strings to a list, so the order of events is compared as well as their presence. The
// settings file tests at the end use no engine at all.
class AdSdkTest : public ::testing::Test {
 protected:
  // The delays are chosen to be a handful of frames yet distinct: 0.1 s is 6 frames, 0.5 s is 30,
  // 2 s is 120. Frame counts throughout the tests are derived from these values, so changing one
  // here means recounting them.
  void SetUp() override {
    eng = MakeHeadlessEngine();
    AdSdkSettings s;
    s.loadLatencySeconds = 0.5;
    s.initLatencySeconds = 0.1;
    s.rewardedSeconds = 2;
    s.videoSeconds = 3;
    s.videoSkipAfterSeconds = 1;
    AdSdk().Configure(s);
  }
  // Ten frames are about 0.17 s, enough for the 0.1 s initialisation latency set in SetUp. Tests
  // that need the uninitialised state leave this call out.
  void Init() {
    AdNetwork::Initialize(nullptr);
    eng->RunFrames(10);
    ASSERT_TRUE(AdNetwork::IsInitialized());
  }
  // Press and release each get a frame of their own, so the input code sees both edges. A tap
  // therefore costs two frames, which counts in tests that measure time.
  void Tap(Vector2 p) {
    auto& in = eng->System<InputState>();
    in.PointerDown(0, p);
    eng->Step();
    in.PointerUp(0, p);
    eng->Step();
  }
  // Returns null when the load is answered without an ad or not answered within the limit of 200,
  // so callers assert on the result. The callback writes to a local by reference, so the load
  // latency has to stay well under that limit.
  std::shared_ptr<InterstitialAd> LoadInterstitial() {
    std::shared_ptr<InterstitialAd> got;
    InterstitialAd::Load("unit", {}, [&](std::shared_ptr<InterstitialAd> ad, const AdError*) { got = ad; });
    eng->RunUntil([&] { return got != nullptr; }, 200);
    return got;
  }
  std::unique_ptr<Engine> eng;
};

TEST_F(AdSdkTest, LoadAnswersAfterItsLatencyOnALaterFrameNeverInsideTheCall) {
  Init();
  int calledAt = -1;
  bool filled = false;
  InterstitialAd::Load("unit", {}, [&](std::shared_ptr<InterstitialAd> ad, const AdError* error) {
    calledAt = eng->time().frameCount;
    filled = ad && !error && ad->CanShowAd();
  });
  // No frame has run since Load, so a callback made inside the call would already have changed the
  // -1.
  EXPECT_EQ(calledAt, -1);
  int start = eng->time().frameCount;
  eng->RunUntil([&] { return calledAt >= 0; }, 200);
  EXPECT_TRUE(filled);
  // 0.5 s at 60 frames a second.
  EXPECT_GE(calledAt - start, 29);
  // The exact answer is 30 frames; the range of 29 to 32 leaves room for rounding of the frame
  // time and for the frame on which the queue is served.
  EXPECT_LE(calledAt - start, 32);
}

TEST_F(AdSdkTest, LoadsBeforeInitialisationFail) {
  const AdError* seen = nullptr;
  AdError copy;
  RewardedAd::Load("unit", {}, [&](std::shared_ptr<RewardedAd> ad, const AdError* e) {
    EXPECT_EQ(ad, nullptr);
    // The message is copied during the callback because the error is only lent for its duration as
    // far as this test assumes; afterwards the pointer is compared with null and not followed.
    if (e) copy = *e;
    seen = e;
  });
  // Two frames are about 0.03 s, far less than the 0.5 s load latency, so this failure must come
  // without waiting for it.
  eng->RunFrames(2);
  ASSERT_NE(seen, nullptr);
  EXPECT_NE(copy.message.find("not initialized"), std::string::npos);
}

// Delivery goes by due time first and by queue order among equals: b and c share 0.1 s and keep
// their order, a follows at 0.2 s although it was posted first, and d comes at 0.3 s.
TEST_F(AdSdkTest, CallbacksArriveInTheOrderTheyWereQueued) {
  Init();
  std::vector<std::string> order;
  AdSdk().Post([&] { order.push_back("a"); }, 0.2);
  AdSdk().Post([&] { order.push_back("b"); }, 0.1);
  AdSdk().Post([&] { order.push_back("c"); }, 0.1);
  AdSdk().Post([&] {
    order.push_back("d");
    // Queued while delivering: waits for the next frame.
    AdSdk().Post([&] { order.push_back("e"); });
    // b, c, a and d make four; a fifth entry would mean the nested Post had run its callback on
    // the spot.
    EXPECT_EQ(order.size(), 4u);
  }, 0.3);
  eng->RunFrames(30);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a", "d", "e"}));
}

TEST_F(AdSdkTest, FillsFollowTheModeAndTheSeededRate) {
  Init();
  // Configure is called before every batch, and that restarts the seeded sequence. Without it the
  // second batch would carry on from where the first stopped and the two could not be equal.
  auto fills = [&](AdSdkSettings s, int n) {
    AdSdk().Configure(s);
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) out.push_back(AdSdk().DrawFill());
    return out;
  };
  AdSdkSettings s = AdSdk().settings();
  s.mode = AdFillMode::NoFill;
  for (bool f : fills(s, 10)) EXPECT_FALSE(f);
  s.mode = AdFillMode::Fill;
  s.fillFailureRate = 0;
  for (bool f : fills(s, 10)) EXPECT_TRUE(f);
  s.fillFailureRate = 0.5;
  s.seed = 7;
  auto a = fills(s, 64);
  auto b = fills(s, 64);
  EXPECT_EQ(a, b);  // same seed, same fills
  int failures = static_cast<int>(std::count(a.begin(), a.end(), false));
  // Half of 64 draws is 32 and the standard deviation is 4, so the limits sit four deviations away
  // on either side. The seed is fixed, so the outcome does not vary between runs.
  EXPECT_GT(failures, 16);
  EXPECT_LT(failures, 48);
}

TEST_F(AdSdkTest, NoFillModeAnswersWithAnError) {
  Init();
  AdSdk().SetMode(AdFillMode::NoFill);
  std::string message;
  // Starts as true so that a callback that never comes fails the test too.
  bool gotAd = true;
  AppOpenAd::Load("unit", {}, [&](std::shared_ptr<AppOpenAd> ad, const AdError* e) {
    gotAd = ad != nullptr;
    if (e) message = e->message;
  });
  eng->RunFrames(40);
  EXPECT_FALSE(gotAd);
  EXPECT_EQ(message, "No fill.");
}

TEST_F(AdSdkTest, SlowModeUsesTheSlowLatency) {
  Init();
  // Two seconds are 120 frames. After 100 the load must still be open, though the normal latency
  // would have answered at about 30; after 130 it must be done.
  AdSdk().settings().slowLatencySeconds = 2;
  AdSdk().SetMode(AdFillMode::Slow);
  bool done = false;
  InterstitialAd::Load("unit", {}, [&](std::shared_ptr<InterstitialAd>, const AdError*) { done = true; });
  eng->RunFrames(100);
  EXPECT_FALSE(done);
  eng->RunFrames(30);
  EXPECT_TRUE(done);
}

TEST_F(AdSdkTest, InterstitialPageCoversTheGameAndClosesWithItsButton) {
  Init();
  auto ad = LoadInterstitial();
  ASSERT_TRUE(ad);
  std::vector<std::string> events;
  ad->OnAdFullScreenContentOpened.Add([&] { events.push_back("opened"); });
  ad->OnAdImpressionRecorded.Add([&] { events.push_back("impression"); });
  ad->OnAdPaid.Add([&](AdValue) { events.push_back("paid"); });
  ad->OnAdClicked.Add([&] { events.push_back("clicked"); });
  ad->OnAdFullScreenContentClosed.Add([&] { events.push_back("closed"); });
  ad->Show();
  // The ad is spent as soon as Show is called, before any frame runs, and the page is up at the
  // same moment. The events need the step below.
  EXPECT_FALSE(ad->CanShowAd());
  EXPECT_EQ(AdSdk().CurrentPage(), AdSdkSystem::PageKind::Interstitial);
  eng->Step();
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid"}));

  // A touch in the page's first half second is nobody's: no click, and the game never
  // sees it (it was meant for the game the page just covered).
  auto& in = eng->System<InputState>();
  in.PointerDown(0, {100, 100});
  eng->Step();
  EXPECT_EQ(Input::touchCount(), 0);
  in.PointerUp(0, {100, 100});
  eng->Step();
  EXPECT_NE(events.back(), "clicked");
  // Thirty more frames bring the page's age to about 33, past the half second in which touches are
  // swallowed.
  eng->RunFrames(30);

  // After it, a touch on the page is a click, and the game never sees it.
  in.PointerDown(0, {100, 100});
  eng->Step();
  EXPECT_EQ(Input::touchCount(), 0);
  // The touch is hidden from the game in every form checked here: the touch list, the mouse
  // emulation, and the query for a pointer over UI, which answers yes.
  EXPECT_TRUE(Input::IsPointerOverUI(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  in.PointerUp(0, {100, 100});
  eng->Step();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(events.back(), "clicked");

  OverlayDrawList list;
  AdSdk().FillOverlay(list, 1280, 720);
  ASSERT_FALSE(list.quads.empty());
  EXPECT_EQ(list.quads.front().rect, Rect(0, 0, 1280, 720));  // the page covers everything

  Tap(AdSdk().CloseButtonRect().center());
  EXPECT_FALSE(AdSdk().IsPageShowing());
  EXPECT_EQ(events.back(), "closed");
  // A second show of a used ad fails.
  std::string failure;
  ad->OnAdFullScreenContentFailed.Add([&](AdError e) { failure = e.message; });
  // The ad was used up by the first show, so this one reports through the failure event and brings
  // up no page.
  ad->Show();
  eng->Step();
  EXPECT_FALSE(failure.empty());
  EXPECT_FALSE(AdSdk().IsPageShowing());
}

TEST_F(AdSdkTest, FailShowModeLoadsReadyAdsThatFailToShow) {
  Init();
  // In this mode the load succeeds and the ad claims to be ready; the failure appears only at
  // Show, and the opened event must not come before it.
  AdSdk().SetMode(AdFillMode::FailShow);
  auto ad = LoadInterstitial();
  ASSERT_TRUE(ad);
  EXPECT_TRUE(ad->CanShowAd());
  std::string failure;
  bool opened = false;
  ad->OnAdFullScreenContentFailed.Add([&](AdError e) { failure = e.message; });
  ad->OnAdFullScreenContentOpened.Add([&] { opened = true; });
  ad->Show();
  EXPECT_FALSE(AdSdk().IsPageShowing());
  eng->Step();
  EXPECT_NE(failure.find("fail-show"), std::string::npos);
  EXPECT_FALSE(opened);
}

TEST_F(AdSdkTest, RewardedGrantsOnlyWhenWatchedToTheEnd) {
  Init();
  for (bool watch : {false, true}) {
    // Each pass loads its own ad, since one that has been shown cannot be shown again.
    std::shared_ptr<RewardedAd> ad;
    RewardedAd::Load("unit", {}, [&](std::shared_ptr<RewardedAd> a, const AdError*) { ad = a; });
    eng->RunUntil([&] { return ad != nullptr; }, 200);
    ASSERT_TRUE(ad);
    std::vector<std::string> events;
    ad->OnAdFullScreenContentClosed.Add([&] { events.push_back("closed"); });
    ad->Show([&](AdReward r) { events.push_back("reward " + std::to_string(static_cast<int>(r.amount))); });
    // The close button is there from the first moment, so leaving early is possible and costs the
    // reward.
    EXPECT_TRUE(AdSdk().IsCloseButtonVisible());
    if (watch) eng->RunUntil([&] { return AdSdk().IsRewardGranted(); }, 400);
    else eng->RunFrames(30);  // half a second of the two-second countdown
    // Pressed directly rather than by a tap, so neither the button's position nor pointer input
    // plays a part. When the ad was watched, the reward has to arrive before the closed event.
    EXPECT_TRUE(AdSdk().PressClose());
    eng->Step();
    if (watch)
      EXPECT_EQ(events, (std::vector<std::string>{"reward 10", "closed"}));
    else
      EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
  }
}

// One object implements all three listener interfaces and writes each call as a line of text, so
// the order across initialisation, loading and showing can be compared in one list. The free-text
// messages are dropped; only placement and code are kept.
class RecordingVideoListener : public VideoAdsInitializationListener,
                               public VideoAdsLoadListener,
                               public VideoAdsShowListener {
 public:
  std::vector<std::string> events;
  void OnInitializationComplete() override { events.push_back("init"); }
  void OnInitializationFailed(VideoAdsInitializationError e, const std::string&) override {
    events.push_back(std::string("init failed ") + ToString(e));
  }
  void OnVideoAdLoaded(const std::string& p) override { events.push_back("loaded " + p); }
  void OnVideoAdFailedToLoad(const std::string& p, VideoAdsLoadError e, const std::string&) override {
    events.push_back("load failed " + p + " " + ToString(e));
  }
  void OnVideoShowFailure(const std::string& p, VideoAdsShowError e, const std::string&) override {
    events.push_back("show failed " + p + " " + ToString(e));
  }
  void OnVideoShowStart(const std::string& p) override { events.push_back("start " + p); }
  void OnVideoShowClick(const std::string& p) override { events.push_back("click " + p); }
  void OnVideoShowComplete(const std::string& p, VideoAdsShowCompletionState s) override {
    events.push_back("complete " + p + " " + ToString(s));
  }
};

class VideoNetworkTest : public AdSdkTest {
 protected:
  // Expects an empty list on entry, because it compares the whole list with a single init, and
  // leaves it empty for the test that follows.
  void InitVideo() {
    VideoAdNetwork::Initialize("game", false, &listener);
    eng->RunFrames(10);
    ASSERT_EQ(listener.events, (std::vector<std::string>{"init"}));
    listener.events.clear();
  }
  // Forty frames are about 0.67 s, past the 0.5 s load latency. The result is not checked here,
  // because some callers load a placement that is meant to be refused.
  void LoadPlacement(const std::string& p) {
    VideoAdNetwork::Load(p, &listener);
    eng->RunFrames(40);
  }
  RecordingVideoListener listener;
};

TEST_F(VideoNetworkTest, LoadsKnownPlacementsOnlyAfterInitialisation) {
  VideoAdNetwork::Load("video", &listener);
  eng->RunFrames(2);
  EXPECT_EQ(listener.events.back(), "load failed video INITIALIZE_FAILED");
  // The failure recorded above has to go first, or the exact comparison in InitVideo would fail.
  listener.events.clear();
  InitVideo();
  LoadPlacement("video");
  LoadPlacement("rewardedVideo");
  LoadPlacement("banner");
  EXPECT_EQ(listener.events, (std::vector<std::string>{"loaded video", "loaded rewardedVideo",
                                                        "load failed banner INVALID_ARGUMENT"}));
  EXPECT_TRUE(VideoAdNetwork::IsLoaded("video"));
}

TEST_F(VideoNetworkTest, SkippableVideoOffersSkipAfterAFewSecondsAndReportsHowItEnded) {
  InitVideo();
  struct Case {
    const char* placement;
    bool watch;
    const char* expected;
  };
  for (const Case& c : {Case{"video", false, "complete video SKIPPED"}, Case{"video", true, "complete video COMPLETED"},
                        Case{"rewardedVideo", true, "complete rewardedVideo COMPLETED"}}) {
    SCOPED_TRACE(std::string(c.placement) + (c.watch ? " watched" : " skipped"));
    LoadPlacement(c.placement);
    // Removes the loaded event, so that the list below can be compared with the start event alone.
    listener.events.clear();
    VideoAdNetwork::Show(c.placement, &listener);
    EXPECT_FALSE(VideoAdNetwork::IsLoaded(c.placement));  // used up by the show
    eng->Step();
    EXPECT_EQ(listener.events, (std::vector<std::string>{std::string("start ") + c.placement}));
    EXPECT_FALSE(AdSdk().IsSkipButtonVisible());
    EXPECT_FALSE(AdSdk().IsCloseButtonVisible());
    eng->RunFrames(30);  // past the half second in which a page takes no taps
    Tap({640, 360});
    EXPECT_EQ(listener.events.back(), std::string("click ") + c.placement);
    // With the first step, the 30 frames and the two of the tap this makes 93 frames, about 1.55
    // s: after the 1 s skip delay, but before either configured length of 2 s or 3 s has run out.
    eng->RunFrames(60);  // past the one-second skip delay
    // Only the plain video may be skipped; the rewarded placement has to be watched. The placement
    // is made a std::string so that the text is compared and not the pointers.
    EXPECT_EQ(AdSdk().IsSkipButtonVisible(), std::string(c.placement) == "video");
    if (c.watch) {
      eng->RunUntil([&] { return AdSdk().IsCloseButtonVisible(); }, 400);
      // At the end the close button takes the place of the skip button, and which of the two is
      // tapped decides between COMPLETED and SKIPPED.
      EXPECT_FALSE(AdSdk().IsSkipButtonVisible());
      Tap(AdSdk().CloseButtonRect().center());
    } else {
      Tap(AdSdk().SkipButtonRect().center());
    }
    EXPECT_FALSE(AdSdk().IsPageShowing());
    EXPECT_EQ(listener.events.back(), c.expected);
  }
}

TEST_F(VideoNetworkTest, ShowFailsWhenNotReadyOrInFailShowMode) {
  InitVideo();
  VideoAdNetwork::Show("video", &listener);
  eng->Step();
  EXPECT_EQ(listener.events.back(), "show failed video NOT_READY");
  LoadPlacement("video");
  // Set after the load, so the placement is ready and the failure can come only from the show,
  // with a different code from the one for a placement that was not loaded.
  AdSdk().SetMode(AdFillMode::FailShow);
  VideoAdNetwork::Show("video", &listener);
  eng->Step();
  EXPECT_EQ(listener.events.back(), "show failed video VIDEO_PLAYER_ERROR");
  EXPECT_FALSE(AdSdk().IsPageShowing());
}

TEST_F(VideoNetworkTest, InitialisationFailureAndPrivacyMetadata) {
  // Has to be set before Initialize for the failure to be taken up. The metadata is stored
  // independently and stays readable although initialisation fails.
  AdSdk().settings().videoInitFails = true;
  VideoAdNetwork::SetMetaData("privacy", "mode", "app");
  VideoAdNetwork::Initialize("game", false, &listener);
  eng->RunFrames(10);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"init failed INTERNAL_ERROR"}));
  EXPECT_FALSE(VideoAdNetwork::IsInitialized());
  EXPECT_EQ(VideoAdNetwork::MetaData("privacy").at("mode"), "app");
}

// Counts either answer, success or failure, so any call at all is noticed. The counter belongs to
// the test and not to the component, so it can still be read once the component is gone; it must
// be set before an answer can arrive.
class ListenerBehaviour : public Behaviour, public VideoAdsLoadListener {
 public:
  int* calls = nullptr;
  void OnVideoAdLoaded(const std::string&) override { ++*calls; }
  void OnVideoAdFailedToLoad(const std::string&, VideoAdsLoadError, const std::string&) override { ++*calls; }
};

TEST_F(VideoNetworkTest, ADestroyedBehaviourListenerHearsNothing) {
  InitVideo();
  int calls = 0;
  auto* go = GameObject::Create("Listener");
  auto* l = go->AddComponent<ListenerBehaviour>();
  l->calls = &calls;
  VideoAdNetwork::Load("video", l);
  // Destroyed while the load is still pending. The 40 frames that follow go past the 0.5 s
  // latency, so the answer falls due with no listener left to receive it.
  Destroy(go);
  eng->RunFrames(40);
  EXPECT_EQ(calls, 0);
}

TEST_F(AdSdkTest, BannersStandAtTheirAnchorAndTakeOnlyTheirOwnTouches) {
  Init();
  auto top = BannerView::Create("unit", AdSize::AnchoredAdaptive(AdSize::FullWidth()), AdPosition::Top);
  auto bottom = BannerView::Create("unit", AdSize::Standard(), AdPosition::Bottom);
  int loaded = 0, clicks = 0;
  // The list holds copies of the shared pointers, but they refer to the same two banners. Handlers
  // are added before LoadAd so that the loaded event cannot be missed.
  for (auto& b : {top, bottom}) {
    b->OnBannerAdLoaded.Add([&] { ++loaded; });
    b->OnAdClicked.Add([&] { ++clicks; });
    b->LoadAd({});
  }
  eng->RunFrames(40);
  EXPECT_EQ(loaded, 2);
  Rect t = top->ScreenRect(), d = bottom->ScreenRect();
  EXPECT_EQ(t.width, 1280);
  // Screen y grows upwards, so the top banner ends at 720 and the bottom one starts at 0. The 320
  // wide banner is centred: (1280 - 320) / 2 = 480.
  EXPECT_EQ(t.yMax(), 720);
  EXPECT_GE(t.height, 50);
  EXPECT_LE(t.height, 90);
  EXPECT_EQ(d, Rect(480, 0, 320, 50));

  auto& in = eng->System<InputState>();
  in.PointerDown(0, d.center());
  in.PointerDown(1, {640, 360});  // the game's own touch
  eng->Step();
  EXPECT_EQ(Input::touchCount(), 1);
  // Finger 0 is taken by the banner, so the game's touch moves up to index 0 while keeping its
  // finger id of 1. Code that follows touches must go by the id.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  in.PointerUp(0, d.center());
  in.PointerUp(1, {640, 360});
  eng->Step();
  eng->Step();
  EXPECT_EQ(clicks, 1);

  // A hidden banner takes no touches.
  bottom->Hide();
  // The same point as before, now seen by the game because the banner is hidden; the click count
  // stays at 1.
  in.PointerDown(0, d.center());
  eng->Step();
  EXPECT_EQ(Input::touchCount(), 1);
  in.PointerUp(0, d.center());
  eng->RunFrames(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(AdSdkTest, NativeOverlayRendersWithTemplateOrExplicitSize) {
  Init();
  std::shared_ptr<NativeOverlayAd> ad;
  NativeOverlayAd::Load("unit", {}, {}, [&](std::shared_ptr<NativeOverlayAd> a, const AdError*) { ad = a; });
  eng->RunUntil([&] { return ad != nullptr; }, 200);
  ASSERT_TRUE(ad);
  NativeTemplateStyle medium;
  ad->RenderTemplate(medium, AdPosition::TopLeft);
  EXPECT_EQ(ad->renderedSize().width, 320);
  ad->RenderTemplate(medium, AdSize{400, 200}, AdPosition::TopLeft);
  // An explicit size replaces the template's own. Anchored at the top left, 200 high, the ad
  // starts at y = 720 - 200 = 520.
  EXPECT_EQ(ad->ScreenRect(), Rect(0, 520, 400, 200));
  EXPECT_THROW(ad->RenderTemplate(medium, AdSize{0, 200}, AdPosition::TopLeft), std::invalid_argument);
  EXPECT_THROW(ad->RenderTemplate(NativeTemplateStyle{"huge"}, AdPosition::TopLeft), std::runtime_error);
  int impressions = 0;
  ad->OnAdImpressionRecorded.Add([&] { ++impressions; });
  ad->Show();
  ad->Hide();
  // Showing again after a hide must not count as a second impression.
  ad->Show();
  eng->Step();
  EXPECT_EQ(impressions, 1);
  // The ad is visible at this point, so destroying it has to take it off the screen as well as
  // make further rendering throw.
  ad->Destroy();
  EXPECT_THROW(ad->RenderTemplate(medium, AdPosition::TopLeft), std::runtime_error);
  EXPECT_EQ(AdSdk().VisibleNativeAd(), nullptr);
}

TEST_F(AdSdkTest, WindowFocusChangesBecomeAppStateNotifications) {
  std::vector<AppState> states;
  AdNetwork::AppStateChanged().Add([&](AppState s) { states.push_back(s); });
  // A step without any change of focus; it must add nothing, as the list compared at the end
  // begins with the pause.
  eng->Step();
  eng->SetApplicationPaused(true);
  eng->RunFrames(2);
  eng->SetApplicationPaused(false);
  eng->RunFrames(2);
  // A state can also be reported directly, and it joins the same stream after the two that came
  // from pausing and resuming.
  AdSdk().NotifyAppState(AppState::Background);
  eng->Step();
  EXPECT_EQ(states, (std::vector<AppState>{AppState::Background, AppState::Foreground, AppState::Background}));
}

TEST(AdSdkSettingsFile, ReadsKnownFieldsAndKeepsDefaultsOnBadInput) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  auto dir = std::filesystem::temp_directory_path() / ("ads_settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned.
    std::ofstream(dir / "ads.json") << text;
    return (dir / "ads.json").string();
  };
  AdSdkSettings s;
  // A missing file counts as success and leaves the defaults, unlike a file that exists but cannot
  // be used.
  EXPECT_TRUE(LoadAdSdkSettingsFile((dir / "missing.json").string(), s));
  EXPECT_EQ(s.mode, AdFillMode::Fill);
  // The unknown field is ignored, and the rate of 7 is brought down to 1 instead of causing the
  // file to be refused.
  EXPECT_TRUE(LoadAdSdkSettingsFile(write(R"({"mode":"nofill","loadLatencySeconds":2,"fillFailureRate":7,"extra":1})"), s));
  EXPECT_EQ(s.mode, AdFillMode::NoFill);
  EXPECT_EQ(s.loadLatencySeconds, 2);
  EXPECT_EQ(s.fillFailureRate, 1);  // clamped to a probability
  AdSdkSettings before = s;
  // Malformed text returns false and leaves the mode read from the previous file in place.
  EXPECT_FALSE(LoadAdSdkSettingsFile(write("{mode: fill"), s));
  EXPECT_EQ(s.mode, before.mode);
  EXPECT_EQ(ParseAdFillMode("fail-show"), AdFillMode::FailShow);
  EXPECT_EQ(ParseAdFillMode("slow"), AdFillMode::Slow);
  EXPECT_EQ(ParseAdFillMode("sometimes"), std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST(AdSdkSettingsFile, OnlyAPlainFileOfSaneSizeIsRead) {
  auto dir = std::filesystem::temp_directory_path() / ("ads_settings_kinds_" + std::to_string(::getpid()));
  // Clears anything left under the same name, because mkfifo fails when the path already exists.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // A FIFO with no writer would block the start for good; /dev/zero never ends.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.json");
  // The padding is 1048576 spaces, which JSON permits between tokens, so the text is valid and
  // only its size can be the reason to refuse it. Had it been parsed, the mode would have changed
  // to nofill and the check below would show it.
  std::ofstream(dir / "big.json") << "{\"mode\":\"nofill\"" << std::string(1 << 20, ' ') << "}";
  for (const char* name : {"fifo.json", "zero.json", "big.json"}) {
    SCOPED_TRACE(name);
    AdSdkSettings s;
    EXPECT_FALSE(LoadAdSdkSettingsFile((dir / name).string(), s));
    EXPECT_EQ(s.mode, AdSdkSettings{}.mode);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
