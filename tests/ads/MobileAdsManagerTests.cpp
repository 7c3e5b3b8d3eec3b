// The ad network manager's rules: one instance, preloading, the request guard, load
// results and their flags, closed events on the next frame, scene-change ads, rewards
// only for watched ads, banners, the app-open ad, native overlay sizing, and the date
// windows on the injectable clock.
#include <gtest/gtest.h>

#include "ads/MobileAdsManager.h"
#include "tests/ads/AdsTestSupport.h"

using namespace engine;

namespace {

// Runs the real ad manager against the simulated networks behind AdSdk() in a headless engine, and
// checks load counts, log lines, reports and the page on screen. A test usually takes a manager
// that has finished its first loads, acts through it or through the simulated page's buttons, then
// runs a few frames, because loads and closed events arrive on later frames. The fill mode is
// shared state and its order matters: NoFill is set before the manager exists so that the first
// loads fail, FailShow after loading so that a ready ad fails only when shown.
class MobileAdsTest : public ::testing::Test {
 protected:
  void SetUp() override { eng = MakeAdsEngine(&reports); }
  MobileAdsManager* MakeManager(const char* name = "MobileAdsManager") {
    auto* go = GameObject::Create(name);
    return go->AddComponent<MobileAdsManager>();
  }
  // Forty frames cover the start of the networks and the first round of loads. The checks are
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  MobileAdsManager* ReadyManager() {
    auto* m = MakeManager();
    eng->RunFrames(40);
    EXPECT_TRUE(m->AdsInitComplete);
    EXPECT_TRUE(m->IsInterstitialReady());
    return m;
  }
  // Lengthens the frame step so that long waits stay cheap, then puts it back. The extra frame
  // carries the time past the limit: 600 seconds become 2401 frames of 0.25, which is 600.25
  // seconds.
  void AdvanceGameSeconds(double seconds) {
    auto& backend = static_cast<HeadlessBackend&>(eng->backend());
    double dt = backend.frameDelta();
    backend.SetFrameDelta(0.25);
    eng->RunFrames(static_cast<int>(seconds / 0.25) + 1);
    backend.SetFrameDelta(dt);
  }
  // The count is cumulative and includes requests that ended without a fill, so later checks
  // compare it with a value taken just before the action.
  int Loads(const char* kind) { return AdSdk().LoadCount(kind); }
  std::unique_ptr<Engine> eng;
  std::vector<RecordedReport> reports;
};

// Stores the frame number of each call, so a single comparison of the vector proves both how often
// the event came and when.
struct ClosedRecorder : public Behaviour {
  std::vector<int> frames;
  bool unsubscribeSelf = false;
  // Must be set whenever unsubscribeSelf is true, since the handler goes through it.
  MobileAdsManager* ads = nullptr;
  void OnClosed() {
    // Removes itself while the event is being raised, which must not make the event skip the
    // subscribers after it.
    if (unsubscribeSelf) ads->InterstitialClosed.Remove(this, &ClosedRecorder::OnClosed);
    frames.push_back(Time::frameCount());
  }
};

TEST_F(MobileAdsTest, ASecondManagerDestroysItselfAndTheFirstStaysInstance) {
  auto* first = MakeManager("First");
  auto* second = MakeManager("Second");
  // Holds as soon as the second component is added, before any frame has run; the duplicate's
  // object is gone after the next step.
  EXPECT_EQ(MobileAdsManager::Instance.get(), first);
  eng->Step();
  EXPECT_EQ(GameObject::Find("Second"), nullptr);
  EXPECT_NE(GameObject::Find("First"), nullptr);
  (void)second;
  // A subscription left by the duplicate would make this 2, and one change of app state would be
  // heard twice.
  EXPECT_EQ(AdSdk().appStateChanged.Count(), 1);
}

TEST_F(MobileAdsTest, PreloadsEveryKindOnceTheNetworksAreReady) {
  auto* m = MakeManager();
  // Initialisation does not finish inside AddComponent, so callers must expect a manager that is
  // not ready yet.
  EXPECT_FALSE(m->AdsInitComplete);
  eng->RunFrames(40);
  EXPECT_TRUE(m->AdsInitComplete);
  // Exactly one load each: a second would mean that two start-up paths request the same kind.
  for (const char* kind : {"banner", "interstitial", "rewarded", "appopen", "native"}) EXPECT_EQ(Loads(kind), 1) << kind;
  EXPECT_FALSE(m->topBanner());  // the top banner waits for a caller
  EXPECT_TRUE(m->bottomBanner());
  EXPECT_TRUE(m->IsRewardedAdReady());
  EXPECT_TRUE(m->IsVideoReady());
  EXPECT_TRUE(m->IsRewardedVideoReady());
  EXPECT_TRUE(m->IsCanShowReward());
  EXPECT_TRUE(eng->log().Contains("Init Success"));
  EXPECT_TRUE(eng->log().Contains("Load Success: video"));
  EXPECT_TRUE(eng->log().Contains("Load Success: rewardedVideo"));
  EXPECT_EQ(VideoAdNetwork::MetaData("privacy").at("mode"), "app");
  auto config = AdNetwork::GetRequestConfiguration();
  EXPECT_EQ(config.testDeviceIds.front(), "SIMULATOR");
  EXPECT_EQ(config.testDeviceIds.size(), 2u);
}

TEST_F(MobileAdsTest, RequestGuardKeepsALoadedInterstitialFor600SecondsThenReplacesIt) {
  auto* m = ReadyManager();
  auto loaded = m->interstitial;
  // With the log emptied, the message checked next can only come from the second request.
  eng->log().Clear();
  m->RequestInterstitial();
  EXPECT_TRUE(eng->log().Contains("Interstitial Is Loading"));
  EXPECT_EQ(m->interstitial, loaded);
  EXPECT_EQ(Loads("interstitial"), 1);
  AdvanceGameSeconds(600);
  m->RequestInterstitial();
  EXPECT_EQ(Loads("interstitial"), 2);
  // The old ad is destroyed as soon as the new request starts, not when its replacement arrives,
  // so for some frames there is no interstitial to show.
  EXPECT_TRUE(loaded->IsDestroyed());
  eng->RunFrames(20);
  EXPECT_NE(m->interstitial, loaded);
  EXPECT_TRUE(m->IsInterstitialReady());
}

TEST_F(MobileAdsTest, FailedRewardedAppOpenAndNativeRequestsBlockTheirKindButAFailedInterstitialDoesNot) {
  // Set before the manager is created, so that its own preloads are the requests that fail.
  AdSdk().SetMode(AdFillMode::NoFill);
  auto* m = MakeManager();
  eng->RunFrames(40);
  struct Kind {
    const char* load;
    std::function<void()> request;
    const char* busy;
    bool blocks;
  };
  // One row per kind: its load counter, the request, the line logged when the guard refuses, and
  // whether a failed load leaves the guard closed.
  std::vector<Kind> kinds = {
      {"interstitial", [m] { m->RequestInterstitial(); }, "Interstitial Is Loading", false},
      {"rewarded", [m] { m->RequestRewardedAd(); }, "RewardedAd Is Loading", true},
      {"appopen", [m] { m->RequestAppOpenAd(); }, "Open Is Loading", true},
      {"native", [m] { m->RequestNativeAd(); }, "Native Is Loading", true},
  };
  EXPECT_TRUE(eng->log().Contains("Interstitial ad failed to load with error: No fill."));
  EXPECT_TRUE(eng->log().Contains("Rewarded ad failed to load with error: No fill."));
  EXPECT_TRUE(eng->log().Contains("App open ad failed to load an ad with error : No fill.", LogLevel::Error));
  EXPECT_TRUE(eng->log().Contains("Native Overlay ad failed to load an ad with error : No fill.", LogLevel::Error));
  // The network would fill again from here on, so a request that starts no load was stopped by the
  // manager's guard.
  AdSdk().SetMode(AdFillMode::Fill);
  for (auto& k : kinds) {
    SCOPED_TRACE(k.load);
    eng->log().Clear();
    k.request();
    // Each kind already has one failed load. A blocked kind stays at 1, while the interstitial
    // goes to 2.
    EXPECT_EQ(Loads(k.load), k.blocks ? 1 : 2);
    EXPECT_EQ(eng->log().Contains(k.busy), k.blocks);
  }
  // After the guard time all four kinds accept a request again, even the interstitial that was
  // requested successfully just before.
  AdvanceGameSeconds(600);
  for (auto& k : kinds) {
    SCOPED_TRACE(k.load);
    int before = Loads(k.load);
    k.request();
    EXPECT_EQ(Loads(k.load), before + 1);
  }
}

TEST_F(MobileAdsTest, InterstitialClosedIsRaisedOnceOnTheNextFrameToTheSubscribersOfThatMoment) {
  auto* m = ReadyManager();
  auto* go = GameObject::Create("Listeners");
  auto* early = go->AddComponent<ClosedRecorder>();
  auto* selfRemoving = go->AddComponent<ClosedRecorder>();
  selfRemoving->unsubscribeSelf = true;
  selfRemoving->ads = m;
  m->InterstitialClosed.Add(early, &ClosedRecorder::OnClosed);
  m->InterstitialClosed.Add(selfRemoving, &ClosedRecorder::OnClosed);
  m->ShowInterstitial();
  eng->RunFrames(3);
  EXPECT_TRUE(eng->log().Contains("Interstitial ad opening."));
  EXPECT_TRUE(eng->log().Contains("Interstitial ad recorded an impression."));
  EXPECT_TRUE(eng->log().Contains("Interstitial ad received a paid event. (currency: USD, value: 1500"));

  int closedFrame = -1;
  // Listens on the ad itself to learn the frame of the real close, which the manager's own event
  // is then measured against.
  m->interstitial->OnAdFullScreenContentClosed.Add([&] { closedFrame = Time::frameCount(); });
  TapAt(*eng, AdSdk().CloseButtonRect().center());
  // Without a recorded close the frame comparisons below would mean nothing, so the test stops
  // here.
  ASSERT_GE(closedFrame, 0);
  EXPECT_TRUE(early->frames.empty());  // not in the frame of the close itself
  auto* late = go->AddComponent<ClosedRecorder>();
  m->InterstitialClosed.Add(late, &ClosedRecorder::OnClosed);  // subscribed before the raise: hears it
  eng->RunFrames(5);
  // If the ad closes in frame 57, the event must come in frame 58. The one-element vectors also
  // prove that the five frames bring no second raise.
  EXPECT_EQ(early->frames, (std::vector<int>{closedFrame + 1}));
  EXPECT_EQ(selfRemoving->frames, (std::vector<int>{closedFrame + 1}));
  // This subscriber stands behind the self-removing one in the list, so it also shows that the
  // removal did not cost anyone a call.
  EXPECT_EQ(late->frames, (std::vector<int>{closedFrame + 1}));
  EXPECT_FALSE(m->InterstitialClosed.Contains(selfRemoving, &ClosedRecorder::OnClosed));
  EXPECT_TRUE(eng->log().Contains("Interstitial ad closed."));
  // The close requested the next interstitial.
  EXPECT_EQ(Loads("interstitial"), 2);
}

TEST_F(MobileAdsTest, ShowInterstitialAdsWithEmptyNameAndNothingReadyRequestsAndLoadsNothing) {
  AdSdk().SetMode(AdFillMode::NoFill);
  auto* m = MakeManager();
  eng->RunFrames(40);
  eng->scenes().Register("Here", [](Engine&) {});
  int before = Loads("interstitial");
  m->ShowInterstitialAds("");
  // The call itself makes one new request, since a failed interstitial load does not hold the
  // guard.
  EXPECT_EQ(Loads("interstitial"), before + 1);
  EXPECT_FALSE(eng->scenes().HasPendingLoad());
  // Only shows and clicks reach the reports here; neither the failed loads nor the call that had
  // nothing to show leaves an entry.
  EXPECT_TRUE(reports.empty());
}

TEST_F(MobileAdsTest, ShowInterstitialAdsWithAnInterstitialLoadsTheSceneAfterTheClose) {
  auto* m = ReadyManager();
  eng->scenes().Register("SmallGames", [](Engine&) { GameObject::Create("SmallGamesRoot"); });
  m->ShowInterstitialAds("SmallGames");
  // The placement is built from the scene name, and the report is already there when the call
  // returns, before the page is closed.
  EXPECT_EQ(reports.back(), (RecordedReport{AdAction::Show, AdEventType::Interstitial, "Admob", "ChangeScene_SmallGames"}));
  eng->RunFrames(30);
  // The page is still open after 30 frames, so the scene change must still be waiting.
  EXPECT_NE(eng->scenes().GetActiveScene().name, "SmallGames");
  AdSdk().PressClose();
  eng->RunFrames(40);
  EXPECT_EQ(eng->scenes().GetActiveScene().name, "SmallGames");
  EXPECT_EQ(MobileAdsManager::Instance.get(), m);  // survives the load
}

TEST_F(MobileAdsTest, WithOnlyTheVideoReadyTheSceneLoadsAfterCompletionSkipOrFailure) {
  enum class End { Complete, Skip, Fail };
  for (End end : {End::Complete, End::Skip, End::Fail}) {
    SCOPED_TRACE(static_cast<int>(end));
    // Each pass gets its own engine, so that a used video, a loaded scene or a changed fill mode
    // does not carry over. The report list belongs to the fixture and has to be cleared
    // separately.
    eng = MakeAdsEngine(&reports);
    reports.clear();
    auto* m = MakeManager();
    eng->RunFrames(40);
    // Only the video: the interstitial is used up by another caller.
    m->interstitial->Destroy();
    // Both conditions matter: with an interstitial ready as well, the manager would show that one
    // and the video path would not be tested.
    ASSERT_FALSE(m->IsInterstitialReady());
    ASSERT_TRUE(m->IsVideoReady());
    eng->scenes().Register("Next", [](Engine&) { GameObject::Create("NextRoot"); });
    // Switched only now, so the video is loaded and counts as ready, and the failure comes from
    // the show.
    if (end == End::Fail) AdSdk().SetMode(AdFillMode::FailShow);
    m->ShowInterstitialAds("Next");
    // The show is reported in all three passes, even in the one where it then fails.
    EXPECT_EQ(reports.back(), (RecordedReport{AdAction::Show, AdEventType::Video, "Korva", "ChangeScene_Next"}));
    // A failed show leaves no page to close, so that pass goes straight to the scene check.
    if (end != End::Fail) {
      EXPECT_EQ(AdSdk().CurrentPage(), AdSdkSystem::PageKind::Video);
      eng->RunFrames(10);
      EXPECT_NE(eng->scenes().GetActiveScene().name, "Next");
      if (end == End::Complete) {
        eng->RunUntil([] { return AdSdk().IsCloseButtonVisible(); }, 300);
        AdSdk().PressClose();
      } else {
        eng->RunUntil([] { return AdSdk().IsSkipButtonVisible(); }, 300);
        AdSdk().PressSkip();
      }
    }
    eng->RunFrames(5);
    EXPECT_EQ(eng->scenes().GetActiveScene().name, "Next");
    EXPECT_FALSE(m->isKorvaAdsReady());  // reloading
    eng->RunFrames(30);
    // The reload is required only after a completed or skipped video; after a failed show either
    // state is accepted.
    EXPECT_TRUE(m->isKorvaAdsReady() || end == End::Fail);
  }
}

TEST_F(MobileAdsTest, ReadyInterstitialThatFailsToShowStillReleasesItsWaitingCaller) {
  auto* m = ReadyManager();
  // Changing the mode does not invalidate the ad already loaded, as the readiness check below
  // confirms.
  AdSdk().SetMode(AdFillMode::FailShow);
  ASSERT_TRUE(m->IsInterstitialReady());
  int released = 0;
  m->InterstitialClosed.Add([&] { ++released; });
  m->ShowInterstitial();
  eng->RunFrames(3);
  // Exactly once: with no event a caller waiting for the close would hang, and with two it would
  // continue twice.
  EXPECT_EQ(released, 1);
  EXPECT_TRUE(eng->log().Contains("Interstitial ad failed to show with error: "));
  EXPECT_FALSE(AdSdk().IsPageShowing());
  // And the kind is not stuck: a fresh interstitial is on its way.
  EXPECT_EQ(Loads("interstitial"), 2);
}

TEST_F(MobileAdsTest, RewardIsGrantedOnlyWhenTheAdWasWatchedToTheEnd) {
  auto* m = ReadyManager();
  struct Case {
    const char* name;
    // What the player does while the page is open; it does nothing when the show fails.
    std::function<void()> act;
    bool rewarded;
    bool failShow = false;
  };
  std::vector<Case> cases = {
      {"closed early", [&] { eng->RunFrames(10); AdSdk().PressClose(); }, false},
      {"watched", [&] { eng->RunUntil([] { return AdSdk().IsRewardGranted(); }, 200); eng->Step(); AdSdk().PressClose(); }, true},
      {"failed to show", [] {}, false, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every pass uses up the rewarded ad, so the next one waits for its reload.
    eng->RunUntil([&] { return m->IsRewardedAdReady(); }, 200);
    ASSERT_TRUE(m->IsRewardedAdReady());
    std::vector<bool> heard;
    // Reads the flag inside the handler, which is when callers decide about the reward. The vector
    // therefore checks the number of events as well as the value.
    int id = m->RewardAdClosed.Add([&] { heard.push_back(m->IsRewardFinished); });
    if (c.failShow) AdSdk().SetMode(AdFillMode::FailShow);
    m->ShowRewardedAd();
    c.act();
    eng->RunFrames(3);
    // The event comes in all three cases, with true only for the watched ad. The failed show runs
    // after it, so a flag left over from the earlier reward would be caught.
    EXPECT_EQ(heard, (std::vector<bool>{c.rewarded}));
    // The handler refers to a vector local to this pass, so it has to go before the pass ends.
    m->RewardAdClosed.Remove(id);
    AdSdk().SetMode(AdFillMode::Fill);
  }
  EXPECT_TRUE(eng->log().Contains("Rewarded ad granted a reward: 10"));
}

TEST_F(MobileAdsTest, ShowRewardedAdWithNothingReadyOnlyLogs) {
  AdSdk().SetMode(AdFillMode::NoFill);
  auto* m = MakeManager();
  eng->RunFrames(40);
  m->ShowRewardedAd();
  EXPECT_TRUE(eng->log().Contains("Rewarded ad is not ready yet"));
  EXPECT_FALSE(AdSdk().IsPageShowing());
}

TEST_F(MobileAdsTest, BannersFollowTheCallersWish) {
  auto* m = ReadyManager();
  ASSERT_TRUE(m->isLowerBannerLoaded());
  m->ShowBannerAds(TextAnchor::MiddleCenter);
  // The state is 0 for no banner, 1 for the top and 2 for the bottom one. An anchor in the middle
  // matches neither.
  EXPECT_EQ(m->BannerState(), 0);
  m->ShowBannerAds(TextAnchor::LowerCenter);
  EXPECT_EQ(m->BannerState(), 2);
  EXPECT_TRUE(m->bottomBanner()->IsVisible());
  EXPECT_EQ(reports.back(), (RecordedReport{AdAction::Show, AdEventType::Banner, "Admob", "BannerLower"}));
  AdSdk().TapBanner(m->bottomBanner());
  eng->Step();
  EXPECT_EQ(reports.back(), (RecordedReport{AdAction::Clicked, AdEventType::Banner, "Admob", "BannerLower"}));
  EXPECT_TRUE(eng->log().Contains("Banner view was clicked."));

  // The top banner is requested on demand; hidden before it loads, it stays hidden.
  m->ShowBannerAds(TextAnchor::UpperCenter);
  // The state follows the request at once, although the top banner has only begun to load; it
  // tells what is wanted, not what is visible.
  EXPECT_EQ(m->BannerState(), 1);
  ASSERT_TRUE(m->topBanner());
  m->HideBannerAds();
  EXPECT_EQ(m->BannerState(), 0);
  EXPECT_FALSE(m->bottomBanner()->IsVisible());
  eng->RunFrames(30);
  EXPECT_TRUE(m->isUpperBannerLoaded());
  // The load finishes after the hide, and its handler must respect the newer wish instead of
  // showing the banner.
  EXPECT_FALSE(m->topBanner()->IsVisible());
  EXPECT_TRUE(eng->log().Contains("HandleAdLoaded Top event received"));

  m->DestroyBanner();
  EXPECT_FALSE(m->topBanner());
  EXPECT_FALSE(m->bottomBanner());
  EXPECT_TRUE(AdSdk().VisibleBanners().empty());
}

TEST_F(MobileAdsTest, AppOpenAdShowsOnReturnFromTheBackgroundUntilItExpires) {
  auto* m = ReadyManager();
  ASSERT_TRUE(m->appOpenAd());
  // Cold start: no app-open ad.
  EXPECT_FALSE(AdSdk().IsPageShowing());
  AdSdk().NotifyAppState(AppState::Background);
  eng->Step();
  // Going to the background sets the wish, and coming back to the foreground acts on it.
  EXPECT_TRUE(m->canShowOpenAdFlag());
  AdSdk().NotifyAppState(AppState::Foreground);
  eng->Step();
  EXPECT_TRUE(eng->log().Contains("App State changed to : Foreground"));
  EXPECT_TRUE(eng->log().Contains("Showing app open ad."));
  EXPECT_EQ(AdSdk().CurrentPage(), AdSdkSystem::PageKind::AppOpen);
  AdSdk().PressClose();
  eng->RunFrames(2);
  EXPECT_TRUE(eng->log().Contains("App open ad full screen content closed."));
  EXPECT_TRUE(eng->log().Contains("Destroying app open ad."));
  // Closing used up the ad; these frames let its replacement load, so that the expiry check starts
  // from a valid one.
  eng->RunFrames(30);
  ASSERT_TRUE(m->appOpenAd() && m->appOpenAd()->CanShowAd());

  // Older than four hours: not shown, a new one is requested.
  int loads = Loads("appopen");
  // Moves the clock 14460 seconds ahead without running frames, so only the ad's age can make it
  // unusable.
  Clock::Set(Clock::Now().AddSeconds(4 * 3600 + 60));
  AdSdk().NotifyAppState(AppState::Background);
  AdSdk().NotifyAppState(AppState::Foreground);
  eng->RunFrames(2);
  EXPECT_TRUE(eng->log().Contains("App open ad is not ready yet.", LogLevel::Warning));
  EXPECT_FALSE(AdSdk().IsPageShowing());
  EXPECT_EQ(Loads("appopen"), loads + 1);
}

TEST_F(MobileAdsTest, AFullScreenAdThatClosesClearsTheAppOpenWish) {
  auto* m = ReadyManager();
  AdSdk().NotifyAppState(AppState::Background);
  eng->Step();
  m->ShowInterstitial();
  eng->Step();
  AdSdk().PressClose();
  eng->RunFrames(2);
  // The close drops a wish set earlier, so a full-screen ad that has just ended does not leave an
  // app-open ad due.
  EXPECT_FALSE(m->canShowOpenAdFlag());
}

TEST_F(MobileAdsTest, RenderAdSizesTheNativeOverlayFromTheRectangle) {
  auto* m = ReadyManager();
  ASSERT_TRUE(m->nativeOverlayAd());
  struct Case {
    const char* name;
    Rect rect;
    int width, height;  // expected render size; 0 = the template's own size
    const char* log;
  };
  // On the 1280 by 720 screen the width is held between 120 and 1280 and the height between 60 and
  // 720. Exact halves go to the even neighbour: 200.5 gives 200 and 101.5 gives 102, where
  // ordinary rounding would give 201.
  Case cases[] = {
      {"collapsed", Rect(100, 100, 0, 50), 0, 0, "Invalid native ad size computed; falling back to default RenderTemplate without explicit size."},
      {"not a number", Rect(100, 100, NAN, 50), 0, 0, "Invalid native ad size computed"},
      {"wider than the screen", Rect(-100, 100, 2000, 300), 1280, 300, "Rendering Native Overlay ad."},
      {"narrow and short", Rect(0, 0, 80, 20), 120, 60, "Rendering Native Overlay ad."},
      {"taller than the screen", Rect(0, 0, 300, 900), 300, 720, "Rendering Native Overlay ad."},
      {"halfway rounds to even", Rect(0, 0, 200.5f, 101.5f), 200, 102, "Rendering Native Overlay ad."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng->log().Clear();
    m->RenderAd(&c.rect, AdPosition::TopLeft);
    EXPECT_TRUE(eng->log().Contains(c.log));
    auto size = m->nativeOverlayAd()->renderedSize();
    // A zero in the table stands for the fallback, where the template renders at its own 320 by
    // 250.
    EXPECT_EQ(size.width, c.width ? c.width : 320);
    EXPECT_EQ(size.height, c.height ? c.height : 250);
    // The position is passed on in the fallback as well, not only with an explicit size.
    EXPECT_EQ(m->nativeOverlayAd()->renderedPosition(), AdPosition::TopLeft);
  }
  m->RenderAd(nullptr, AdPosition::TopLeft);
  EXPECT_TRUE(eng->log().Contains("RenderAd skipped: adPlacementTarget is null.", LogLevel::Warning));
  m->ShowNativeAd();
  EXPECT_TRUE(AdSdk().VisibleNativeAd());
  m->HideNativeAd();
  EXPECT_FALSE(AdSdk().VisibleNativeAd());
  m->DestroyAd();
  EXPECT_TRUE(eng->log().Contains("Destroying Native Overlay ad."));
  // Without a loaded ad, RenderAd asks for one instead.
  int loads = Loads("native");
  Rect r(0, 0, 300, 200);
  m->RenderAd(&r, AdPosition::TopLeft);
  EXPECT_EQ(Loads("native"), loads + 1);
}

TEST(MobileAdsDates, SuspendedAndChildDirectedWindows) {
  struct Case {
    DateTime day;
    bool canRequest, loadingAds, childDirected;
  };
  // Each window is probed just before and at its opening midnight, then late on its last day and
  // at the midnight after, so the start is inclusive and the end exclusive. The last row repeats a
  // day of the child-directed window in another year, which must not count.
  Case cases[] = {
      {{2023, 10, 2, 23, 59, 59}, true, true, false},  {{2023, 10, 3, 0, 0, 0}, false, true, false},
      {{2023, 10, 10, 23, 0, 0}, false, true, false},  {{2023, 10, 11, 0, 0, 0}, true, true, false},
      {{2025, 8, 16, 12, 0, 0}, true, true, false},    {{2025, 8, 17, 0, 0, 0}, true, false, false},
      {{2025, 8, 30, 23, 0, 0}, true, false, false},   {{2025, 8, 31, 0, 0, 0}, true, true, false},
      {{2025, 3, 31, 23, 0, 0}, true, true, false},    {{2025, 4, 1, 0, 0, 0}, true, true, true},
      {{2025, 4, 20, 23, 0, 0}, true, true, true},     {{2025, 4, 21, 0, 0, 0}, true, true, false},
      {{2024, 4, 10, 0, 0, 0}, true, true, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.day.ToString());
    // The day has to be fixed before the manager is created: no frame runs before the checks, so
    // the request configuration is already decided when AddComponent returns.
    auto eng = MakeAdsEngine(nullptr, c.day);
    auto* m = GameObject::Create("Ads")->AddComponent<MobileAdsManager>();
    EXPECT_EQ(MobileAdsManager::IsCanRequestAds(), c.canRequest);
    EXPECT_EQ(m->IsCanRequestLoadingAds(), c.loadingAds);
    EXPECT_EQ(AdNetwork::GetRequestConfiguration().tagForChildDirectedTreatment,
              c.childDirected ? TagForChildDirectedTreatment::True : TagForChildDirectedTreatment::Unspecified);
  }
}

TEST_F(MobileAdsTest, WhileSuspendedNothingIsRequestedShownOrReady) {
  // Replaces the fixture's engine by one whose clock lies inside the suspended window.
  eng = MakeAdsEngine(&reports, {2023, 10, 5, 12, 0, 0});
  auto* m = MakeManager();
  // Longer than the 40 frames in which the preloads finish elsewhere, so the zero counts below do
  // not merely mean that it is too early.
  eng->RunFrames(60);
  // Initialisation still completes, so code waiting for it is not held up by the suspension.
  EXPECT_TRUE(m->AdsInitComplete);
  for (const char* kind : {"banner", "interstitial", "rewarded", "appopen", "native", "video:video"})
    EXPECT_EQ(Loads(kind), 0) << kind;
  EXPECT_FALSE(VideoAdNetwork::IsInitialized());
  EXPECT_FALSE(m->IsInterstitialReady());
  EXPECT_FALSE(m->IsRewardedAdReady());
  EXPECT_FALSE(m->IsVideoReady());
  EXPECT_FALSE(m->IsCanShowReward());
  m->ShowBannerAds(TextAnchor::LowerCenter);
  EXPECT_EQ(m->BannerState(), 0);
  eng->scenes().Register("Next", [](Engine&) {});
  m->ShowInterstitialAds("Next");
  eng->RunFrames(30);
  EXPECT_EQ(eng->scenes().GetActiveScene().name, "Next");  // no ad: straight on
}

TEST_F(MobileAdsTest, ManagerShownVideoClicksAreReported) {
  auto* m = ReadyManager();
  m->ShowKorvaRewardedAd();
  eng->Step();
  AdSdk().TapPage();
  eng->Step();
  // Clicks on this video carry a fixed placement text, unlike banner clicks, which repeat the
  // placement of the show.
  EXPECT_EQ(reports.back(), (RecordedReport{AdAction::Clicked, AdEventType::RewardedVideo, "Korva", "OnAdClicked"}));
  AdSdk().Dismiss();
  eng->RunFrames(2);
  EXPECT_FALSE(m->isKorvaRewardAdsReady());  // reloading after the show
}

}  // namespace
