// The mini-game menu: the game buttons open their scenes with the entry event, and the
// way back reaches the talking scene with no ads, through either ad kind, and after a
// skipped video.
#include <gtest/gtest.h>

#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "content/minigames_menu/MiniGameMenuScene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "minigames/menu/UIGames.h"
#include "tests/ads/AdsTestSupport.h"

using namespace engine;

namespace {

// SetUp gives a test a fresh engine whose ad reports land in `reports`, and target scenes that
// hold a single marker object, so a test judges navigation by the active scene's name. A test that
// needs a manager creates it through WithAnalytics or WithReadyAds before OpenMenu loads the bare
// menu. ExitReports then tells which ad, if one, the way back asked for, and Active tells where it
// led.
class UIGamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeAdsEngine(&reports);
    for (const char* name : {"OutDoor", minigames::kFallingScene, minigames::kBallScene, minigames::kPaintScene}) {
      // The loader runs long after this loop has ended, so it captures its own copy of the name.
      std::string n = name;
      eng->scenes().Register(n, [n](Engine&) { GameObject::Create("Marker:" + n); });
    }
    // The menu alone, without the managers, so each test picks which ones exist.
    eng->scenes().Register("Menu", [](Engine&) {
      auto* go = GameObject::Create("UIGames");
      go->AddComponent<UIGames>()->LoadingPanel = GameObject::Create("LoadingPanel");
      go->GetComponent<UIGames>()->LoadingPanel->SetActive(false);
    });
  }
  void WithAnalytics() {
    auto* a = GameObject::Create("AnalyticsManager");
    a->AddComponent<AnalyticsManager>();
    eng->RunSeconds(0.5);
  }
  // The manager outlives scene changes: tests keep using the returned pointer after the menu and
  // the talking scene have replaced one another. The 40 frames give both first loads time to
  // finish.
  MobileAdsManager* WithReadyAds() {
    auto* m = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
    eng->RunFrames(40);
    EXPECT_TRUE(m->IsInterstitialReady());
    EXPECT_TRUE(m->IsVideoReady());
    return m;
  }
  UIGames* OpenMenu() {
    eng->scenes().LoadScene("Menu");
    eng->RunFrames(2);  // built, then started
    auto* go = GameObject::Find("UIGames");
    return go ? go->GetComponent<UIGames>() : nullptr;
  }
  std::vector<RecordedReport> ExitReports() const {
    std::vector<RecordedReport> out;
    // Filtering by description keeps the reports of loads and other placements out of the count.
    for (const auto& r : reports)
      if (r.description == "ExitGames") out.push_back(r);
    return out;
  }
  std::string Active() { return eng->scenes().GetActiveScene().name; }
  std::unique_ptr<Engine> eng;
  std::vector<RecordedReport> reports;
};

TEST_F(UIGamesTest, EachGameButtonOfTheSceneOpensItsGameWithTheEntryEvent) {
  WithAnalytics();
  RegisterMiniGameMenuScenes(*eng);
  // One string serves four purposes here: the scene to open, the name of its button, the tail of
  // the analytics event and the expected active scene. Renaming a button in the menu scene breaks
  // the lookup.
  for (const char* scene : {minigames::kFallingScene, minigames::kBallScene, minigames::kPaintScene}) {
    SCOPED_TRACE(scene);
    eng->scenes().LoadScene(minigames::kMenuScene);
    eng->RunFrames(2);
    EXPECT_TRUE(AnalyticsManager::Service().HasDesignEvent("EnterScene:GamesScene"));
    GameObject* button = GameObject::Find(scene);
    ASSERT_NE(button, nullptr);
    button->GetComponent<Button>()->onClick.Invoke();
    // No frame has run since the click, so the panel has to appear inside the click handler
    // itself, before loading begins.
    EXPECT_TRUE(GameObject::Find("LoadingPanel")->activeSelf());
    EXPECT_TRUE(AnalyticsManager::Service().HasDesignEvent(std::string("EnterScene:SmallGame:") + scene));
    eng->RunSeconds(2);
    EXPECT_EQ(Active(), scene);
  }
}

TEST_F(UIGamesTest, AnUnknownSceneNameIsLoggedAndTheMenuStays) {
  UIGames* menu = OpenMenu();
  menu->SelectGames("NoSuchGame");
  eng->RunFrames(5);
  EXPECT_EQ(Active(), "Menu");
  EXPECT_FALSE(menu->LoadingPanel->activeSelf());
  EXPECT_TRUE(eng->log().Contains("NoSuchGame", LogLevel::Error));
}

TEST_F(UIGamesTest, WithoutAdManagerTheBackKeyLoadsTheTalkingSceneAtOnce) {
  OpenMenu();
  eng->System<InputState>().KeyDown(KeyCode::Escape);
  // One frame lets the menu see the key, the next carries out the load it asked for. Tests that
  // call the menu directly need just one.
  eng->Step();
  eng->Step();
  EXPECT_EQ(Active(), "OutDoor");
  EXPECT_TRUE(ExitReports().empty());
}

TEST_F(UIGamesTest, BothAdKindsReadyShowTheVideoAboutHalfTheTimeAndEachLeadsBack) {
  auto* ads = WithReadyAds();
  int videos = 0, interstitials = 0;
  // The choice is random, so the bounds below are loose: a fair coin gives fewer than 5 of one
  // kind in 24 rounds about 0.15% of the time.
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    UIGames* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ads->IsInterstitialReady());
    ASSERT_TRUE(ads->IsVideoReady());
    reports.clear();
    menu->ExitGames();
    ASSERT_EQ(ExitReports().size(), 1u);
    const RecordedReport expected =
        menu->lastExitOrder() == 0
            ? RecordedReport{AdAction::Show, AdEventType::Video, MobileAdsManager::KorvaNetworkName, "ExitGames"}
            : RecordedReport{AdAction::Show, AdEventType::Interstitial, MobileAdsManager::AdNetworkName, "ExitGames"};
    EXPECT_EQ(ExitReports()[0], expected);
    (menu->lastExitOrder() == 0 ? videos : interstitials)++;
    eng->RunFrames(3);
    EXPECT_EQ(Active(), "Menu");  // nothing loads while the ad is up
    menu->ExitGames();            // a second press adds no second ad
    EXPECT_EQ(ExitReports().size(), 1u);
    EXPECT_TRUE(AdSdk().Dismiss());
    // Besides the scene change, this time covers the reloading of the ad just used, since the next
    // round asserts that both kinds are ready again.
    eng->RunSeconds(3);
    EXPECT_EQ(Active(), "OutDoor");
  }
  EXPECT_GE(videos, 5);
  EXPECT_GE(interstitials, 5);
}

TEST_F(UIGamesTest, WithNeitherAdReadyTheMenuAsksForAnInterstitialAndLeavesAtOnce) {
  // The mode is set before the manager exists, so its very first loads already come back empty.
  AdSdk().SetMode(AdFillMode::NoFill);
  auto* m = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
  eng->RunFrames(40);
  ASSERT_FALSE(m->IsInterstitialReady());
  // Start-up has already made requests, so the exit is measured as a difference.
  int loadsBefore = AdSdk().LoadCount("interstitial");
  OpenMenu()->ExitGames();
  EXPECT_EQ(AdSdk().LoadCount("interstitial"), loadsBefore + 1);
  eng->Step();
  EXPECT_EQ(Active(), "OutDoor");
}

TEST_F(UIGamesTest, ASkippedOrFailedVideoStillLeadsBack) {
  UIGames* menu = OpenMenu();
  menu->OnVideoShowComplete(MobileAdsManager::VideoPlacement, VideoAdsShowCompletionState::Skipped);
  eng->Step();
  EXPECT_EQ(Active(), "OutDoor");
  // The first half left the menu's scene, so the old pointer must not be used again.
  menu = OpenMenu();
  menu->OnVideoShowFailure(MobileAdsManager::VideoPlacement, VideoAdsShowError::NotReady, "gone");
  eng->Step();
  EXPECT_EQ(Active(), "OutDoor");
}

TEST_F(UIGamesTest, TheMenuShowsTheBottomBannerAndHidesItWhenItCloses) {
  auto* ads = WithReadyAds();
  OpenMenu();
  EXPECT_TRUE(ads->isLowerBannerWanted());
  eng->scenes().LoadScene("OutDoor");
  eng->Step();
  EXPECT_FALSE(ads->isLowerBannerWanted());
}

// The menu's dinosaur is the game's own skinned animal, not a stack of boxes: one skin
// bent by its bones, standing on the ground at the menu's size.
TEST_F(UIGamesTest, TheMenuDinosaurIsTheSkinnedAnimalStandingOnTheGround) {
  eng->scenes().Register("RealMenu", [](Engine&) { BuildMiniGameMenuScene(); });
  eng->scenes().LoadScene("RealMenu");
  eng->RunFrames(3);
  GameObject* dino = GameObject::Find("MenuDino");
  ASSERT_NE(dino, nullptr);
  SkinnedMeshRenderer* skin = nullptr;
  for (auto* r : dino->GetComponentsInChildren<SkinnedMeshRenderer>())
    if (r->gameObject()->name() == "body_part") skin = r;
  ASSERT_NE(skin, nullptr);
  EXPECT_TRUE(skin->isSkinned());
  Bounds b = skin->bounds();
  EXPECT_NEAR(b.min().y, 0, 0.12f);
  // 1.9 x 0.9 is 1.71, so heights from 1.51 to 1.91 pass.
  EXPECT_NEAR(b.size().y, 1.9f * 0.9f, 0.2f);
}

}  // namespace
