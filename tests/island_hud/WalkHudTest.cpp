// The walk scene's HUD and game loop on a small fixture: the bars follow the player's
// record, the home marker, the no-food message, experience and levels, game over and
// every continue path, the rate panel; and the island's bars, home, map points, touch
// points and scenery helpers.
#include <gtest/gtest.h>

#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "app/PlayerPrefsKey.h"
#include "creature/shared.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenPath.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "island/hud/BloodProgressControl.h"
#include "island/hud/CameraFollow.h"
#include "island/hud/Dissolve.h"
#include "island/hud/EnergyBarFollow.h"
#include "island/hud/GetFollowBlood.h"
#include "island/hud/HomeControl.h"
#include "island/hud/PointControl.h"
#include "island/hud/PointShowControl.h"
#include "island/hud/TouchPoint.h"
#include "island/hud/UIReward.h"
#include "island/hud/UIWalkScene.h"
#include "tests/ads/AdsTestSupport.h"

using namespace engine;

namespace {

// A HUD assembled by hand on a bare engine: panels are empty rectangles and bars are plain images,
// so tests read active flags, fill amounts and texts instead of pixels. Tests call the HUD's
// methods directly and step the engine in between; 60 frames make one second.
class WalkHudTest : public ::testing::Test {
 protected:
  // Each panel, bar and text is assigned before the closing RunFrames, so the HUD's first frames
  // already find everything in place.
  void SetUp() override {
    eng = MakeAdsEngine(&reports);
    eng->Step();
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    canvas = ui::MakeCanvas("Canvas");
    auto* player = GameObject::Create("Player");
    player->SetTag("Player");
    record = player->AddComponent<shared>();
    record->IsPlayer = true;
    auto* hudGo = GameObject::Create("UIWalkScene");
    hud = hudGo->AddComponent<UIWalkScene>();
    hud->PlayerShared = record;
    Transform* c = canvas->transform();
    auto panel = [&](const char* name, bool shown) {
      GameObject* go = ui::MakeRect(name, c, UiRect::Fill())->gameObject();
      go->SetActive(shown);
      return Ref<GameObject>(go);
    };
    // Only the common panel starts shown. A test that later finds another panel active therefore
    // knows that the code under test opened it.
    hud->CommmonPanel = panel("CommmonPanel", true);
    hud->GameOverPanel = panel("GameOverPanel", false);
    hud->NoCoinPanel = panel("NoCoinPanel", false);
    hud->RatePanel = panel("RatePanel", false);
    hud->NoFoodPanel = panel("NoFoodPanel", false);
    hud->HomeNavi = panel("HomeNavi", false);
    hud->PlayerHealth = ui::MakeImage("PlayerHealth", c, UiRect::Fill());
    hud->PlayerFood = ui::MakeImage("PlayerFood", c, UiRect::Fill());
    hud->PlayerWater = ui::MakeImage("PlayerWater", c, UiRect::Fill());
    hud->PlayerSleep = ui::MakeImage("PlayerSleep", c, UiRect::Fill());
    hud->PlayerExp = ui::MakeImage("PlayerExp", c, UiRect::Fill());
    hud->CoinText = ui::MakeText("CoinText", c, UiRect::Fill(), "");
    hud->NoFoodText = ui::MakeText("NoFoodText", c, UiRect::Fill(), "");
    hud->CurretExp = ui::MakeText("CurretExp", c, UiRect::Fill(), "");
    hud->MaxExp = ui::MakeText("MaxExp", c, UiRect::Fill(), "");
    hud->AttackText = ui::MakeText("AttackText", c, UiRect::Fill(), "");
    reward = GameObject::Create("UIReward")->AddComponent<UIReward>();
    reward->LevelUP = panel("LevelUP", false);
    // These frames let the HUD do its first-frame work; the coin and screen-on test checks the
    // result without stepping again.
    eng->RunFrames(2);
  }
  // The engine was given the address of reports, which is declared after eng and so would be
  // destroyed before it. Resetting the engine here ends it while the vector still exists.
  void TearDown() override { eng.reset(); }

  bool Shown(const Ref<GameObject>& go) const { return go && go->activeSelf(); }
  // Opt-in, because continuing takes another path without an ad manager. The 60 frames give the
  // ads a second to become ready before a test asks for one.
  MobileAdsManager* WithAds() {
    auto* m = GameObject::Create("MobileAdsManager")->AddComponent<MobileAdsManager>();
    eng->RunFrames(60);
    return m;
  }
  // Counts only Show reports, so other recorded ad actions don't disturb the tests that expect
  // exactly one advertisement.
  int AdShows() const {
    int n = 0;
    for (auto& r : reports) n += r.action == AdAction::Show;
    return n;
  }
  // Calls GameOver directly instead of waiting for the game to notice the empty health. The engine
  // can still be stepped afterwards, although the time scale is then 0.
  void Die() {
    record->Health = 0;
    hud->GameOver();
    eng->Step();
  }

  std::unique_ptr<Engine> eng;
  std::vector<RecordedReport> reports;
  Canvas* canvas = nullptr;
  shared* record = nullptr;
  UIWalkScene* hud = nullptr;
  UIReward* reward = nullptr;
};

TEST_F(WalkHudTest, BarsFollowThePlayersVitalsAndTheHomeMarkerShowsAtHalfHealth) {
  struct Case {
    float health;
    bool marker;
  };
  // 50 is the inclusive limit for the marker: 50.5 hides it and 50 shows it. The closing 50.5
  // proves that the marker also goes away again after recovery.
  for (const Case& c : {Case{50.5f, false}, Case{50, true}, Case{20, true}, Case{50.5f, false}}) {
    SCOPED_TRACE(c.health);
    record->Health = c.health;
    record->Food = 30;
    record->Water = 70;
    record->Fatigue = 10;
    eng->Step();
    EXPECT_FLOAT_EQ(hud->PlayerHealth->fillAmount, c.health / 100);
    EXPECT_EQ(Shown(hud->HomeNavi), c.marker);
  }
  EXPECT_FLOAT_EQ(hud->PlayerFood->fillAmount, 0.3f);
  EXPECT_FLOAT_EQ(hud->PlayerWater->fillAmount, 0.7f);
  EXPECT_FLOAT_EQ(hud->PlayerSleep->fillAmount, 0.1f);
}

TEST_F(WalkHudTest, TheFirstFrameKeepsTheScreenOnAndShowsTheCoins) {
  EXPECT_TRUE(eng->application().keepScreenOn);
  EXPECT_EQ(hud->CoinText->text, "200");
  // No frame runs between the change and the check, so the text has to follow the coin change
  // itself: 200 - 50 gives 150 at once.
  PlayerPrefsKey::AddGameCoins(-50);
  EXPECT_EQ(hud->CoinText->text, "150") << "coins follow every change";
}

TEST_F(WalkHudTest, ABarIsRedrawnOnlyWhenItsValueChanges) {
  record->Food = 40;
  eng->Step();
  // Something else draws on the bar; an unchanged value must not overwrite it.
  hud->PlayerFood->fillAmount = 0.9f;
  // Food is still 40, so a HUD that wrote the bar every frame would put 0.4 over the 0.9 here.
  eng->RunFrames(3);
  EXPECT_FLOAT_EQ(hud->PlayerFood->fillAmount, 0.9f);
  record->Food = 39;
  eng->Step();
  EXPECT_FLOAT_EQ(hud->PlayerFood->fillAmount, 0.39f);
}

TEST_F(WalkHudTest, TheNoFoodMessageIgnoresRepeatsAndHidesFourSecondsAfterItAppeared) {
  hud->ShowNoFood("No meat nearby");
  eng->RunFrames(120);  // 2 s
  // Sent 2 s after the first message while that one is still up. It must neither replace the text
  // nor restart the four seconds.
  hud->ShowNoFood("Something else");
  EXPECT_EQ(hud->NoFoodText->text, "No meat nearby");
  eng->RunFrames(110);  // 3.83 s after the first
  EXPECT_TRUE(Shown(hud->NoFoodPanel));
  // 120 + 110 + 15 frames make 245, or about 4.08 s after the first message. Had the repeat
  // restarted the timer, the panel would stay until 6 s.
  eng->RunFrames(15);
  EXPECT_FALSE(Shown(hud->NoFoodPanel));
}

TEST_F(WalkHudTest, ExperienceForTwoLevelsRaisesOneAndKeepsTheRest) {
  // Level 0 takes 50 of the 170 and leaves 120. That would also cover the 100 of level 1, but one
  // call raises one level only, so the 120 stays as current experience.
  hud->SetExp(170);  // level 0 needs 50, level 1 needs 100
  EXPECT_EQ(PlayerPrefsKey::PlayerLevel(), 1);
  EXPECT_EQ(PlayerPrefsKey::PlayerCurrentExp(), 120);
  EXPECT_EQ(hud->CurretExp->text, "120");
  EXPECT_EQ(hud->MaxExp->text, "100");
  EXPECT_EQ(hud->AttackText->text, "11");
  EXPECT_TRUE(Shown(reward->LevelUP));
  // 120 of 100 is stored as 1.2: the fill amount is not cut off at 1.
  EXPECT_FLOAT_EQ(hud->PlayerExp->fillAmount, 1.2f);
}

TEST_F(WalkHudTest, GameOverPausesAndAContinueForCoinsNeedsTwentyCoins) {
  // One coin below the price. The refused purchase must leave the coins and the health alone and
  // swap the game over panel for the no-coins panel.
  PlayerPrefs::SetInt("GameCoins", 19);
  Die();
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Shown(hud->GameOverPanel));
  EXPECT_FALSE(Shown(hud->CommmonPanel));
  EXPECT_FALSE(Input::State().touchControlsEnabled);

  hud->BuyContinue();
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 19);
  EXPECT_TRUE(Shown(hud->NoCoinPanel));
  EXPECT_FALSE(Shown(hud->GameOverPanel));
  EXPECT_EQ(record->Health, 0);

  hud->HideNoCoinPanel();
  // Exactly the price: the purchase succeeds and leaves 0, so the limit is inclusive.
  PlayerPrefs::SetInt("GameCoins", 20);
  Die();
  hud->BuyContinue();  // no ad manager: straight back into the game
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 0);
  EXPECT_EQ(record->Health, 100);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Shown(hud->GameOverPanel));
  EXPECT_TRUE(Shown(hud->CommmonPanel));
  EXPECT_TRUE(Input::State().touchControlsEnabled);
}

TEST_F(WalkHudTest, AContinueForCoinsShowsOneAdvertisementFirst) {
  WithAds();
  PlayerPrefs::SetInt("GameCoins", 50);
  Die();
  hud->BuyContinue();
  // The advertisement has to be on show after one step, while health is still 0; reviving earlier
  // would let the game run on behind it.
  eng->Step();
  ASSERT_EQ(AdShows(), 1);
  EXPECT_EQ(reports.back().description, "WalkGameOver");
  EXPECT_EQ(record->Health, 0) << "the revival waits for the advertisement";
  // Plays the user's part for at most 600 frames and stops as soon as health returns, so an
  // advertisement that never ends fails the check below instead of hanging the test.
  for (int i = 0; i < 600 && record->Health == 0; ++i) {
    // Skip is pressed only when closing the page was refused.
    if (AdSdk().IsPageShowing() && !AdSdk().PressClose()) AdSdk().PressSkip();
    eng->Step();
  }
  EXPECT_EQ(record->Health, 100);
  EXPECT_EQ(AdShows(), 1);
  EXPECT_FALSE(Shown(hud->GameOverPanel));
}

TEST_F(WalkHudTest, ARewardedContinueIsNeverFollowedByASecondAdvertisement) {
  auto* ads = WithAds();
  // Either kind of rewarded advertisement will do, which is why the loop below has to handle both.
  ASSERT_TRUE(ads->IsRewardedAdReady() || ads->IsRewardedVideoReady());
  Die();
  hud->WatchAdsToContinue();
  eng->Step();
  ASSERT_EQ(AdShows(), 1);
  EXPECT_EQ(reports.back().description, "Walk Continue");
  for (int i = 0; i < 1200 && record->Health == 0; ++i) {
    // A visible close button is enough on a rewarded video page. On any other page the loop also
    // waits until the reward is granted, so that it doesn't close before earning the revival.
    if (AdSdk().IsCloseButtonVisible() && (AdSdk().IsRewardGranted() ||
                                           AdSdk().CurrentPage() == AdSdkSystem::PageKind::RewardedVideo))
      AdSdk().PressClose();
    eng->Step();
  }
  EXPECT_EQ(record->Health, 100);
  // Half a second more, in which a second advertisement would have time to appear and raise the
  // count.
  eng->RunFrames(30);
  EXPECT_EQ(AdShows(), 1);
  EXPECT_FALSE(Shown(hud->GameOverPanel));
}

TEST_F(WalkHudTest, ASkippedRewardedVideoLeavesTheGameOverPanelUp) {
  Die();
  // The callbacks are called by hand, without an ad manager. Neither a skipped video nor a failed
  // one may revive the player or close the panel.
  hud->OnVideoShowComplete("rewardedVideo", VideoAdsShowCompletionState::Skipped);
  hud->OnVideoShowFailure("rewardedVideo", VideoAdsShowError::NotReady, "gone");
  EXPECT_TRUE(Shown(hud->GameOverPanel));
  EXPECT_EQ(record->Health, 0);
}

TEST_F(WalkHudTest, TheRatePanelShowsOncePerInstall) {
  hud->ShowRatePanel();
  EXPECT_TRUE(Shown(hud->RatePanel));
  EXPECT_EQ(Time::timeScale(), 0);
  hud->CloseRatePanel();
  EXPECT_EQ(Time::timeScale(), 1);
  // The first showing has been remembered, so this call must do nothing; HaveRate is the stored
  // flag that tells.
  hud->ShowRatePanel();
  EXPECT_FALSE(Shown(hud->RatePanel));
  EXPECT_TRUE(PlayerPrefsKey::HaveRate());
}

TEST_F(WalkHudTest, TheBackKeyOnTheNoCoinsPanelGoesBackToTheTalkingScene) {
  // A stub under the expected name lets the scene change complete without building the real
  // loading scene.
  eng->scenes().Register("LoadingSceneBack", [](Engine&) { GameObject::Create("Loading"); });
  hud->ShowNoCoinPanel();
  Input::State().KeyDown(KeyCode::Escape);
  // The key stays down for two frames and is then released, so the HUD sees a whole press.
  eng->RunFrames(2);
  Input::State().KeyUp(KeyCode::Escape);
  eng->RunFrames(2);
  EXPECT_EQ(eng->scenes().GetActiveScene().name, "LoadingSceneBack");
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(WalkHudTest, TheOlderScenesCountWaterDownWarnOnceAtTwentyAndEndTheGameWhenDry) {
  auto* water = GameObject::Create("WaterLow");
  water->SetActive(false);
  reward->WaterLow = water;
  // Set before InitData, so that the set-up runs for the older scene type, where water counts down
  // by itself.
  hud->CurrentSceneType = SceneType::WalkScene;
  hud->InitData();
  // 600 frames are 10 s, and at 0.1 a second water falls by 1, from 100 to 99.
  eng->RunFrames(600);  // 10 s at 0.1 a second
  EXPECT_NEAR(hud->waterValue(), 99, 0.05f);
  EXPECT_NEAR(hud->PlayerWater->fillAmount, 0.99f, 0.001f);
  hud->SetWater();
  EXPECT_NEAR(hud->waterValue(), 100, 1e-4f) << "a drink fills up to 100 at the most";

  // Calls the countdown directly instead of running minutes of frames, and stops just above the
  // warning level. The iteration cap keeps a countdown that stalls from looping forever.
  for (int i = 0; i < 100000 && hud->waterValue() > 20.5f; ++i) hud->WaterValueDown();
  EXPECT_FALSE(water->activeSelf());
  for (int i = 0; i < 200 && hud->waterValue() > 19.5f; ++i) hud->WaterValueDown();
  EXPECT_TRUE(water->activeSelf()) << "the warning comes once water reaches 20";
  // Hidden by hand, so that a second warning would show as the object becoming active again.
  water->SetActive(false);
  hud->WaterValueDown();
  EXPECT_FALSE(water->activeSelf()) << "and only once";
  for (int i = 0; i < 100000 && !Shown(hud->GameOverPanel); ++i) hud->WaterValueDown();
  EXPECT_TRUE(Shown(hud->GameOverPanel));
  EXPECT_EQ(hud->waterValue(), 0);
  EXPECT_EQ(Time::timeScale(), 0);
}

// ---- the island around the HUD ----

TEST_F(WalkHudTest, FloatingBarsFadeWithDistanceAndScaleWithTheCamera) {
  auto* bar = ui::MakeRect("Bar", canvas->transform(), UiRect::Centered({0, 0}, {60, 8}))->gameObject();
  auto* follow = bar->AddComponent<EnergyBarFollow>();
  follow->Blood = ui::MakeImage("Blood", bar->transform(), UiRect::Fill());
  follow->BloodImage = ui::MakeImage("BloodImage", bar->transform(), UiRect::Fill());
  auto* dino = GameObject::Create("Dino");
  follow->followObject = dino->transform();
  record->transform()->SetPosition({0, 0, 0});
  // 40 units from the player is half of the 80 at which the bar vanishes, hence an alpha of 0.5.
  dino->transform()->SetPosition({40, 0, 0});
  eng->RunFrames(2);
  EXPECT_NEAR(follow->Blood->color.a, 0.5f, 1e-4f);
  EXPECT_NEAR(follow->BloodImage->color.a, 0.5f, 1e-4f);

  const Vector2 placed = RectTransform::Of(bar)->anchoredPosition;
  // sqrt(80² + 5²) is about 80.2, just past the limit: the alpha is 0 and the position is no
  // longer updated.
  dino->transform()->SetPosition({80, 0, 5});
  eng->RunFrames(2);
  EXPECT_EQ(follow->Blood->color.a, 0);
  EXPECT_EQ(RectTransform::Of(bar)->anchoredPosition, placed) << "beyond 80 units the bar stays where it was";

  // The three distances lie on one line that loses 0.02 per unit: 1.0 at 5, 0.7 at 20 and 0.4 at
  // 35.
  EXPECT_NEAR(follow->CalculateScaleMultiplier(20).x, 0.7f, 1e-5f);
  EXPECT_NEAR(follow->CalculateScaleMultiplier(5).x, 1.0f, 1e-5f);
  EXPECT_NEAR(follow->CalculateScaleMultiplier(35).x, 0.4f, 1e-5f);
}

TEST_F(WalkHudTest, ACreaturesBarIsMadeOnItsFirstFrameHiddenAtDeathAndGoesWithIt) {
  auto* control = canvas->gameObject()->AddComponent<BloodProgressControl>();
  // The bar is described by a name and a function that builds it on an empty object, so each
  // creature can be given its own copy.
  control->BloodProgress = {"Bar", [](GameObject& go) {
                              go.AddComponent<RectTransform>();
                              auto* f = go.AddComponent<EnergyBarFollow>();
                              f->Blood = ui::MakeImage("Blood", go.transform(), UiRect::Fill());
                              f->BloodImage = ui::MakeImage("BloodImage", go.transform(), UiRect::Fill());
                            }};
  auto* dino = GameObject::Create("Dino");
  auto* owner = dino->AddComponent<GetFollowBlood>();
  // Disabled before any frame runs, so it never gets the first frame on which a bar is made.
  GetFollowBlood* never = GameObject::Create("Unmade")->AddComponent<GetFollowBlood>();
  never->SetEnabled(false);
  never->SetBloodProgress(0.3f);  // no bar yet: nothing happens
  never->Dead();
  eng->RunFrames(2);
  ASSERT_TRUE(owner->bar());
  owner->SetBloodProgress(0.25f);
  EXPECT_FLOAT_EQ(owner->bar()->BloodImage->fillAmount, 0.25f);
  owner->Dead();
  EXPECT_FALSE(owner->bar()->enabled());
  EXPECT_FALSE(owner->bar()->Blood->enabled());
  // Taken before the dinosaur is destroyed. The Ref turns false once its object is gone, whereas a
  // raw pointer could not be tested.
  Ref<GameObject> barObject = owner->bar()->gameObject();
  Destroy(dino);
  eng->RunFrames(2);
  EXPECT_FALSE(barObject) << "the bar goes with its dinosaur";
}

// Adds a player collider to the HUD fixture, so tests can hand it to the trigger handlers directly
// instead of waiting for physics to report an overlap.
class IslandPiecesTest : public WalkHudTest {
 protected:
  // A player collider that enters and leaves trigger zones as it is moved.
  Collider* PlayerCollider() {
    // Made on first use and then reused, so repeated entries come from one and the same collider,
    // and tests without triggers leave the player without a body.
    if (!playerCollider_) {
      auto* body = record->gameObject()->AddComponent<Rigidbody>();
      // Kinematic, so that gravity and contacts don't move the player away from where a test put
      // it.
      body->SetIsKinematic(true);
      playerCollider_ = record->gameObject()->AddComponent<BoxCollider>();
    }
    return playerCollider_;
  }
  Collider* playerCollider_ = nullptr;
};

TEST_F(IslandPiecesTest, TheFirstEntryIntoTheHomeHealsNothingAndASecondHealsToFull) {
  auto* home = GameObject::Create("Home")->AddComponent<HomeControl>();
  record->Health = 40;
  // The first entry is swallowed: a full second passes and health stays at 40.
  home->OnTriggerEnter(PlayerCollider());
  eng->RunFrames(60);
  EXPECT_EQ(record->Health, 40);
  home->OnTriggerEnter(PlayerCollider());
  eng->RunFrames(30);  // 0.5 s of 0.01 s ticks, one tick a frame at the most
  EXPECT_GT(record->Health, 40);
  EXPECT_LT(record->Health, 100);
  // Runs on until health is full, with a cap of 2000 frames in case healing stalls. The last tick
  // may carry health slightly past 100, hence the small allowance below.
  for (int i = 0; i < 2000 && record->Health < 100; ++i) eng->Step();
  EXPECT_GE(record->Health, 100);
  EXPECT_LT(record->Health, 100.06f) << "it stops once health is full";
}

TEST_F(IslandPiecesTest, MapPointsPayOnceRevealTheNextAndWrapAfterTheLast) {
  auto* chain = GameObject::Create("PointShowControl")->AddComponent<PointShowControl>();
  std::vector<PointControl*> points;
  for (int i = 0; i < 5; ++i) {
    auto* go = GameObject::Create("Point" + std::to_string(i));
    auto* p = go->AddComponent<PointControl>();
    p->NavigationEle = GameObject::Create("Navigation" + std::to_string(i));
    // All points start hidden, so one that is active later was revealed by the chain.
    go->SetActive(false);
    chain->Points.emplace_back(go);
    points.push_back(p);
  }
  // Stored before the first frames, because the chain then reads it to choose which point to show.
  PlayerPrefs::SetInt("CurrentPoint", 4);
  PlayerPrefs::SetInt("GameCoins", 0);
  eng->RunFrames(2);
  EXPECT_TRUE(points[4]->gameObject()->activeSelf());
  EXPECT_FALSE(points[0]->gameObject()->activeSelf());

  // One entry does everything at once: it pays 10 coins, hides this point's navigation mark,
  // stores the next index and reveals that point.
  points[4]->OnTriggerEnter(PlayerCollider());
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentPoint", -1), 0) << "5 wraps to 0";
  EXPECT_TRUE(points[0]->gameObject()->activeSelf());
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 10);
  EXPECT_FALSE(points[4]->NavigationEle->activeSelf());

  points[4]->OnTriggerExit(PlayerCollider());
  points[4]->OnTriggerEnter(PlayerCollider());
  EXPECT_EQ(PlayerPrefsKey::GetGameCoins(), 10) << "a second entry pays nothing";
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentPoint", -1), 0);
}

TEST_F(IslandPiecesTest, ATouchPointShowsTheGuideUntilTappedOnceAndIgnoresTapsWhenUntappable) {
  auto* guide = ui::MakeRect("GuidePanel", canvas->transform(), UiRect::Centered({0, 0}, {40, 40}))->gameObject();
  guide->SetActive(false);
  // The touch point reaches the guide through the HUD, so the panel has to be assigned before it
  // is made tappable.
  hud->GuidePanel = guide;
  auto* touch = GameObject::Create("TouchPoint")->AddComponent<TouchPoint>();
  touch->OnTap();
  EXPECT_EQ(PlayerPrefs::GetInt("HaveTouch", 0), 0) << "untappable: nothing happens";
  touch->SetTouchState(true);
  EXPECT_TRUE(guide->activeSelf());
  touch->OnTap();
  EXPECT_FALSE(guide->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("HaveTouch", 0), 1);
  // Switching off and on again is what showed the guide the first time; with HaveTouch stored as 1
  // it must stay hidden.
  touch->SetTouchState(false);
  touch->SetTouchState(true);
  EXPECT_FALSE(guide->activeSelf()) << "once tapped, the guide never comes back";
}

TEST_F(IslandPiecesTest, TheMinimapCameraFollowsThePlayerAtItsHeight) {
  auto* cam = GameObject::Create("MiniMapCamera");
  auto* follow = cam->AddComponent<CameraFollow>();
  follow->Player = record->transform();
  record->transform()->SetPosition({12, 7, -3});
  eng->RunFrames(3);
  // x and z come from the player, while the height stays at 100 whatever the player's own 7. With
  // IsPlayerY set the two add up to 107.
  EXPECT_EQ(cam->transform()->position(), (Vector3{12, 100, -3}));
  follow->IsPlayerY = true;
  eng->RunFrames(3);
  EXPECT_EQ(cam->transform()->position(), (Vector3{12, 107, -3}));
}

TEST_F(IslandPiecesTest, WaypointsAreKeptOnTheDefaultGroundAndKeepTheirHeightOverAGap) {
  auto* ground = GameObject::Create("Ground");
  auto* box = ground->AddComponent<BoxCollider>();
  box->SetSize({20, 1, 20});
  // The box is 1 high and centred at y 2, so its top is at 2.5. It reaches 10 units to each side,
  // which covers the node at (1, 1) but not the one at (50, 50).
  ground->transform()->SetPosition({0, 2, 0});
  auto* pathGo = GameObject::Create("Path");
  auto* path = pathGo->AddComponent<TweenPath>();
  path->nodes = {{1, 9, 1}, {50, 9, 50}};
  pathGo->AddComponent<SetTweenPoint>()->PathSet = path;
  eng->RunFrames(3);
  EXPECT_NEAR(path->nodes[0].y, 2.5f, 1e-3f);
  EXPECT_EQ(path->nodes[1].y, 9) << "no ground below: unchanged";
}

TEST_F(IslandPiecesTest, ABodyDissolvesOverThreeSecondsAfterItsDelayAndThenGoes) {
  auto* body = GameObject::Create("DeadDino");
  auto* inner = GameObject::Create("Effect");
  inner->transform()->SetParent(body->transform(), false);
  auto* particles = inner->AddComponent<ParticleSystem>();
  particles->startLifetime = 1;
  particles->rateOverTime = 20;
  // A fixed seed makes the random delay the same on every run; the checks below only rely on its
  // range of 2 to 6 s.
  eng->random().Seed(7);
  auto* dissolve = inner->AddComponent<Dissolve>();
  const float start = dissolve->startTime() - Time::time();
  EXPECT_GE(start, 2);
  EXPECT_LE(start, 6);
  // Three seconds of dissolving plus the particles' lifetime of 1 s. The lifetime is set before
  // Dissolve is added because no frame runs before this check.
  EXPECT_NEAR(dissolve->endTime() - dissolve->startTime(), 3 + 1, 1e-4f);
  EXPECT_EQ(particles->emissionMultiplier, 0);
  Ref<GameObject> alive = body;
  // Stops about 6 frames, or 0.1 s, before the end; the 12 frames that follow then pass it by
  // about as much.
  eng->RunFrames(static_cast<int>((dissolve->endTime() - Time::time()) * 60) - 6);
  EXPECT_TRUE(alive);
  eng->RunFrames(12);
  EXPECT_FALSE(alive) << "the parent goes with everything under it";
}

}  // namespace
