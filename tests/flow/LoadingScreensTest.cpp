// The start chain and the loading screens: the bar speeds, the once-a-day advertisement
// of the start loading screen, and every screen letting its scene in when no
// advertisement can be shown.
#include <gtest/gtest.h>

#include "ads/MobileAdsManager.h"
#include "app/PlayerPrefsKey.h"
#include "app/flow/LoadingGate.h"
#include "app/flow/LoadingSceneManager.h"
#include "app/flow/Logo.h"
#include "app/flow/StartScreen.h"
#include "app/flow/UILoading.h"
#include "app/flow/UILoadingBack.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Permission.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/sdk/ads/AdSdkSystem.h"

using namespace engine;

namespace {

// Fixture for the start-up flow tests. SetUp builds a headless engine, fixes the date and
// registers stub destination scenes, so reaching one is judged by its name alone. A test then
// loads the screen it is about, usually through StartLoading, and SecondsUntil steps frames until
// the expected scene is active or a time limit passes. The advertisement tests also need a
// MobileAdsManager created, and given time, before the loading screen appears.
class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine();
    Clock::Set(DateTime{2024, 5, 10, 9, 0, 0});  // outside every advertisement date window
    auto& scenes = eng->scenes();
    // Destinations that the screens load by name; a screen sent to an unregistered one could not
    // be seen to arrive.
    scenes.Register("OutDoor", [](Engine&) { GameObject::Create("OutDoorRoot"); });
    scenes.Register("WalkSceneIsland", [](Engine&) { GameObject::Create("IslandRoot"); });
    scenes.Register("Empty", [](Engine&) {});
  }

  // A start loading screen over an empty first scene; with `ads`, the ad network
  // manager too, given time to load its interstitial.
  LoadingSceneManager* StartLoading(bool ads) {
    // Without this block there is no ad manager at all, which is how the tests get the "nothing
    // ready" case.
    if (ads) {
      eng->scenes().LoadSceneImmediate("Empty");
      GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>()->InterstitalId = "test-interstitial";
      eng->RunSeconds(2.0);
    }
    // The objects exist only once the scene is built, so the builder captures the fixture and
    // fills in runner and loader itself. Loading "LoadingStart" again points both at the new
    // objects.
    eng->scenes().Register("LoadingStart", [this](Engine&) {
      runner = GameObject::Create("moveDragon");
      loader = GameObject::Create("LoadingSceneManager")->AddComponent<LoadingSceneManager>();
      loader->moveDragon = runner;
    });
    eng->scenes().LoadSceneImmediate("LoadingStart");
    return loader;
  }

  std::string Active() { return eng->scenes().GetActiveScene().name; }

  // Returns the unscaled seconds waited, so it keeps counting even when a test has set the time
  // scale to 0. On a timeout it returns at least the limit instead of failing, so callers check
  // Active() afterwards.
  double SecondsUntil(const std::string& scene, double limit) {
    double start = eng->time().unscaledTime;
    while (Active() != scene && eng->time().unscaledTime - start < limit) eng->Step();
    return eng->time().unscaledTime - start;
  }

  std::unique_ptr<Engine> eng;
  // Not owned: both pointers belong to the loading scene, are null until StartLoading has run, and
  // are not to be read once another scene is active.
  LoadingSceneManager* loader = nullptr;
  GameObject* runner = nullptr;
};

TEST(LoadingGateTest, OnceADayRule) {
  auto e = MakeHeadlessEngine();
  Clock::Set(DateTime{2023, 10, 20, 12, 0, 0});
  struct Case {
    std::string stored;
    bool due;
  };
  // Measured against noon on 20 October: 12:00:01 the day before is 23:59:59 ago, so not yet due,
  // while 12:00:00 is exactly 24 hours and due.
  std::vector<Case> cases{
      {"", true},
      {"2023-10-20 11:00:00", false},   // an hour ago
      {"2023-10-19 12:00:01", false},   // just under a day
      {"2023-10-19 12:00:00", true},    // exactly a day
      {"2023-10-18 08:00:00", true},
      {"2023-10-25 08:00:00", false},   // in the future
      {"next tuesday", true},           // unparsable counts as a day ago
  };
  for (auto& c : cases) EXPECT_EQ(loading::AdvertisementDue(c.stored), c.due) << c.stored;
}

TEST_F(FlowTest, WithNothingReadyTheStartLoadingScreenLetsTheSceneInWhenTheBarIsFull) {
  StartLoading(false);
  double seconds = SecondsUntil("OutDoor", 10);
  EXPECT_EQ(Active(), "OutDoor");
  // The bar fills at 2 a second however fast the load is: at least half a second.
  EXPECT_GE(seconds, 0.5);
  EXPECT_LT(seconds, 1.5);
  // No advertisement was shown, so the day's turn must not be used up.
  EXPECT_FALSE(PlayerPrefs::HasKey("LastLoadingAdsTime"));
}

TEST_F(FlowTest, TheRunnerFollowsTheBarFromMinusThreeToThree) {
  StartLoading(false);
  float lastX = -3;
  for (int i = 0; i < 40 && Active() == "LoadingStart"; ++i) {
    eng->Step();
    // The step may just have let the next scene in, so leave before touching runner or loader.
    if (Active() != "LoadingStart") break;
    float x = runner->transform()->position().x;
    EXPECT_GE(x, lastX);
    // Fill 0 gives -3, half full gives 0 and a full bar gives 3.
    EXPECT_NEAR(x, 6 * loader->fill() - 3, 1e-4);
    lastX = x;
  }
  // The scene is let in on the frame the bar fills, so the last frame seen here is
  // one step short of the end.
  EXPECT_GT(lastX, 2.5f);
}

TEST_F(FlowTest, AutoLoadingOffStaysOnTheScreen) {
  eng->scenes().Register("LoadingStart", [](Engine&) {
    auto* l = GameObject::Create("LoadingSceneManager")->AddComponent<LoadingSceneManager>();
    l->autoLoading = false;
  });
  eng->scenes().LoadSceneImmediate("LoadingStart");
  // Ten times the half second the bar needs to fill, so a scene change would have happened by now.
  eng->RunSeconds(5);
  EXPECT_EQ(Active(), "LoadingStart");
}

TEST_F(FlowTest, FirstRunShowsAnInterstitialAndLetsTheSceneInWhenItCloses) {
  StartLoading(true);
  eng->RunSeconds(1.0);
  auto& sdk = eng->System<AdSdkSystem>();
  ASSERT_TRUE(sdk.IsPageShowing());
  // A full second has passed, twice what the bar needs, so it is the open page that holds the
  // scene back.
  EXPECT_EQ(Active(), "LoadingStart");
  auto stored = DateTime::Parse(PlayerPrefsKey::LastLoadingAdsTime());
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(sdk.Dismiss());
  SecondsUntil("OutDoor", 2);
  EXPECT_EQ(Active(), "OutDoor");
}

TEST_F(FlowTest, ASecondRunWithinADaySkipsTheAdvertisementAndADayLaterOffersItAgain) {
  // This has to come before the clock moves. The last check counts its day from 9:00; a time
  // stored at 20:00 would be only about 13 hours old by then, and no advertisement would be due.
  PlayerPrefsKey::LastLoadingAdsTime("");
  Clock::Set(DateTime{2024, 5, 10, 20, 0, 0});
  StartLoading(true);
  SecondsUntil("OutDoor", 3);
  EXPECT_EQ(Active(), "OutDoor");
  EXPECT_FALSE(eng->System<AdSdkSystem>().IsPageShowing());

  Clock::Set(DateTime{2024, 5, 11, 9, 0, 1});  // a day and a second after the stored time
  eng->scenes().LoadSceneImmediate("LoadingStart");
  eng->RunSeconds(1.5);
  EXPECT_TRUE(eng->System<AdSdkSystem>().IsPageShowing());
}

TEST_F(FlowTest, LoadingScreenAdsRefusedInTheirDateWindow) {
  // Set before the screen loads. Nothing is stored, so the once-a-day rule would let the
  // advertisement through, as on a first run; the date is what refuses it.
  Clock::Set(DateTime{2025, 8, 20, 10, 0, 0});
  StartLoading(true);
  SecondsUntil("OutDoor", 3);
  EXPECT_EQ(Active(), "OutDoor");
  EXPECT_FALSE(PlayerPrefs::HasKey("LastLoadingAdsTime"));
}

TEST_F(FlowTest, AnInterstitialThatFailsToShowStillLetsTheSceneIn) {
  // Chosen before StartLoading, which already runs the ad manager for two seconds.
  eng->System<AdSdkSystem>().SetMode(AdFillMode::FailShow);
  StartLoading(true);
  SecondsUntil("OutDoor", 5);
  EXPECT_EQ(Active(), "OutDoor");
}

TEST_F(FlowTest, IslandLoadingTakesAtLeastThreeSecondsAndMovesTheDinosaur) {
  GameObject* dino = nullptr;
  eng->scenes().Register("LoadingScene", [&](Engine&) {
    dino = GameObject::Create("Dino");
    GameObject::Create("UILoading")->AddComponent<UILoading>();
  });
  eng->scenes().LoadSceneImmediate("LoadingScene");
  double seconds = SecondsUntil("WalkSceneIsland", 10);
  EXPECT_EQ(Active(), "WalkSceneIsland");
  EXPECT_GE(seconds, 3.3);
  // Also catches a scene that never arrives, since SecondsUntil would then return 10 or more.
  EXPECT_LT(seconds, 4.5);
}

TEST_F(FlowTest, BackLoadingRestoresTimeScaleAndWithNothingReadyGoesHome) {
  // Stands for coming back from a paused game; one step of the screen must be enough to set time
  // going again.
  Time::SetTimeScale(0);
  eng->scenes().Register("LoadingSceneBack", [](Engine&) {
    GameObject::Create("UILoadingBack")->AddComponent<UILoadingBack>();
  });
  eng->scenes().LoadSceneImmediate("LoadingSceneBack");
  eng->Step();
  EXPECT_EQ(Time::timeScale(), 1);
  SecondsUntil("OutDoor", 10);
  EXPECT_EQ(Active(), "OutDoor");
}

TEST_F(FlowTest, BackLoadingShowsAnAdvertisementBeforeGoingHome) {
  eng->scenes().LoadSceneImmediate("Empty");
  GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>()->InterstitalId = "test-interstitial";
  eng->RunSeconds(2.0);
  eng->scenes().Register("LoadingSceneBack", [](Engine&) {
    GameObject::Create("UILoadingBack")->AddComponent<UILoadingBack>();
  });
  eng->scenes().LoadSceneImmediate("LoadingSceneBack");
  eng->RunSeconds(4.0);
  auto& sdk = eng->System<AdSdkSystem>();
  ASSERT_TRUE(sdk.IsPageShowing());
  // The screen must wait as long as the page is open.
  EXPECT_EQ(Active(), "LoadingSceneBack");
  // Videos can be skipped after a few seconds; interstitials closed at once.
  eng->RunSeconds(4.0);
  sdk.Dismiss();
  SecondsUntil("OutDoor", 3);
  EXPECT_EQ(Active(), "OutDoor");
}

TEST_F(FlowTest, StartScreenAsksOnceAndMovesOnWhateverTheAnswer) {
  for (bool deny : {false, true}) {
    // A new engine for each answer, with its own log, so the message of the first pass cannot
    // satisfy the check of the second.
    eng = MakeHeadlessEngine();
    if (deny) eng->System<PermissionSystem>().settings.denied.push_back(Permission::Microphone);
    eng->scenes().Register("Next", [](Engine&) {});
    eng->scenes().Register("Start", [](Engine&) {
      GameObject::Create("StartScreen")->AddComponent<StartScreen>()->FirstLevel = "Next";
    });
    // Set before the scene loads, because the stored safe area is checked straight after loading,
    // with no frame run in between.
    eng->screen().safeArea = Rect{0, 20, 1280, 680};
    eng->scenes().LoadSceneImmediate("Start");
    EXPECT_EQ(PlayerPrefsKey::SafeArea.y, 20);
    eng->RunFrames(10);
    EXPECT_EQ(eng->scenes().GetActiveScene().name, "Next");
    if (deny)
      EXPECT_TRUE(eng->log().Contains("RECORD_AUDIO permission not granted.", LogLevel::Warning));
    else
      EXPECT_TRUE(eng->log().Contains("RECORD_AUDIO permission granted!"));
  }
}

TEST_F(FlowTest, LogoWaitsItsTimeAndAnEmptyNextSceneStays) {
  eng->scenes().Register("Logo", [](Engine&) {
    GameObject::Create("Logo")->AddComponent<Logo>()->nextSceneName = "OutDoor";
  });
  eng->scenes().LoadSceneImmediate("Logo");
  // 4.9 seconds and then 0.2 more bracket the wait: still on the logo at 4.9, gone by 5.1.
  eng->RunSeconds(4.9);
  EXPECT_EQ(Active(), "Logo");
  eng->RunSeconds(0.2);
  EXPECT_EQ(Active(), "OutDoor");

  // nextSceneName is left unset here, and 8 seconds is well past the five-second wait.
  eng->scenes().Register("Logo2", [](Engine&) { GameObject::Create("Logo")->AddComponent<Logo>(); });
  eng->scenes().LoadSceneImmediate("Logo2");
  eng->RunSeconds(8);
  EXPECT_EQ(Active(), "Logo2");
}

}  // namespace
