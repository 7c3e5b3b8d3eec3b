/*
 * Runs the walk scene's HUD from start to game over and back. InitData begins a round; on the
 * island Update then copies the creature record into the bars, while the other scene types drain
 * water on a repeating timer. GameOver freezes time and opens its panel, and a continue by coins
 * or by rewarded video goes through ContinueGame, which may show an advertisement first, to
 * ContinueGameCall and InitData again. Advertisement results arrive later through callbacks, so
 * flags remember which kind of show is pending.
 */
#include "island/hud/UIWalkScene.h"

#include <algorithm>

#include "ads/AdLinkOpener.h"
#include "ads/AdReports.h"
#include "ads/BrelkAdUIManager.h"
#include "ads/MobileAdsManager.h"
#include "app/PlayerPrefsKey.h"
#include "creature/shared.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "island/hud/MiniMapView.h"
#include "island/hud/ShowGuide.h"
#include "island/hud/UIReward.h"
#include "talking/UIWeather.h"
#include "engine/core/SingleInstance.h"

using namespace engine;

Ref<UIWalkScene> UIWalkScene::Instance;

namespace {

// The plain placement follows a continue paid with coins; the rewarded one is itself the price of
// a continue.
constexpr const char* kVideo = "video";
constexpr const char* kRewardedVideo = "rewardedVideo";

std::string StoreLink() { return "market://details?id=" + Engine::Get().application().identifier; }
}  // namespace

UIWalkScene::UIWalkScene() {
  // Delayed and repeating calls, such as Invoke("GameOver", 2), look methods up by these names, so
  // a rename must change both.
  Expose("InitData", &UIWalkScene::InitData);
  Expose("GameOver", &UIWalkScene::GameOver);
  Expose("HideNoFood", &UIWalkScene::HideNoFood);
  Expose("WaterValueDown", &UIWalkScene::WaterValueDown);
  Expose("BuyContinue", &UIWalkScene::BuyContinue);
  Expose("WatchAdsToContinue", &UIWalkScene::WatchAdsToContinue);
  Expose("GoTalkingScene", &UIWalkScene::GoTalkingScene);
  Expose("GoGames", &UIWalkScene::GoGames);
  Expose("Exit", &UIWalkScene::Exit);
  Expose("ShowNoCoinPanel", &UIWalkScene::ShowNoCoinPanel);
  Expose("HideNoCoinPanel", &UIWalkScene::HideNoCoinPanel);
  Expose("ShowRatePanel", &UIWalkScene::ShowRatePanel);
  Expose("CloseRatePanel", &UIWalkScene::CloseRatePanel);
  Expose("Share", &UIWalkScene::Share);
  Expose("Rate", &UIWalkScene::Rate);
  Expose("ShowMiniMap", &UIWalkScene::ShowMiniMap);
  Expose("HideMiniMap", &UIWalkScene::HideMiniMap);
}

void UIWalkScene::Awake() {
  ClaimInstance<&Instance>(this, SecondInstance::Replaces);
  // The hooks are given a pointer to a member of this object, so OnDestroy has to withdraw it
  // before the memory goes.
  CreatureSceneHooks::Current().Publish(this, &link_);
}

void UIWalkScene::OnDestroy() { CreatureSceneHooks::Current().Withdraw(this); }

void UIWalkScene::Start() {
  Application::SetKeepScreenOn(true);
  SetCoin(PlayerPrefsKey::GetGameCoins());
  // The island scene does not begin its round here; the other types need InitData at once, since
  // it starts their water timer.
  if (CurrentSceneType != SceneType::WalkSceneIsland) InitData();
}

// Subscribed only while enabled, so a disabled HUD gets no coin updates; Start and InitData read
// the current total themselves.
void UIWalkScene::OnEnable() { PlayerPrefsKey::CoinChange.Add(this, &UIWalkScene::SetCoin); }

void UIWalkScene::OnDisable() { PlayerPrefsKey::CoinChange.Remove(this, &UIWalkScene::SetCoin); }

void UIWalkScene::Update() {
  if (Input::GetKeyDown(KeyCode::Escape) && NoCoinPanel && NoCoinPanel->activeSelf()) {
    // The no-coin panel has stopped time, and the next scene must not begin frozen.
    Time::SetTimeScale(1);
    NoCoinPanel->SetActive(false);
    Engine::Get().scenes().LoadScene("LoadingSceneBack");
    return;
  }
  if (CurrentSceneType == SceneType::WalkSceneIsland) UpdatePlayerValue();
}

// The fill is a fraction from 0 to 1, so callers holding a 0..100 value divide by 100 first.
void UIWalkScene::SetFill(Image* image, float fill) {
  if (image) image->fillAmount = fill;
}

void UIWalkScene::SetShown(GameObject* go, bool shown) {
  // Objects already in the wanted state are left alone, so repeated calls cost nothing.
  if (go && go->activeSelf() != shown) go->SetActive(shown);
}

void UIWalkScene::SetLabel(Text* text, const std::string& value) {
  if (text) text->text = value;
}

// The switch belongs to the engine's input state, not to this object, so whoever turns it off must
// turn it on again.
void UIWalkScene::SetControls(bool on) { Engine::Get().System<InputState>().touchControlsEnabled = on; }

void UIWalkScene::SetCoin(int coins) { SetLabel(CoinText.get(), std::to_string(coins)); }

// Bars are redrawn only when their value moved: the fills are interface state, and
// touching them every frame would dirty the layout for nothing.
void UIWalkScene::UpdatePlayerValue() {
  shared* p = PlayerShared.get();
  if (!p) return;
  // The remembered values start at 100, matching full bars, so a record that begins at 100 causes
  // no redraw.
  if (p->Health != CurrentBlood) {
    CurrentBlood = p->Health;
    SetFill(PlayerHealth.get(), CurrentBlood / 100);
    // The home marker appears at half health or less: 50 shows it, 51 hides it.
    SetShown(HomeNavi.get(), CurrentBlood <= 50);
  }
  if (p->Food != CurrentFood) {
    CurrentFood = p->Food;
    SetFill(PlayerFood.get(), CurrentFood / 100);
  }
  if (p->Water != CurrentWater) {
    CurrentWater = p->Water;
    SetFill(PlayerWater.get(), CurrentWater / 100);
  }
  if (p->Fatigue != CurrentSleep) {
    CurrentSleep = p->Fatigue;
    SetFill(PlayerSleep.get(), CurrentSleep / 100);
  }
}

// The experience table has no entry past the last level: the top level shows its own
// threshold as full and gains nothing further.
static int ExpNeeded(int level) {
  const auto& table = PlayerPrefsKey::PlayerLevelExp;
  return table[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(table.size()) - 1))];
}

// Starts or restarts a round: it resets water, fills the bars and undoes what GameOver did to
// time, controls and the common panel. The experience and level are read back from storage, so
// they survive a game over.
void UIWalkScene::InitData() {
  WaterValue = 100;
  HasShowWaterLow = false;
  PlayerPrefsKey::IsGameOver = false;
  SetFill(PlayerHealth.get(), 1);
  SetFill(PlayerWater.get(), 1);
  if (CurrentSceneType == SceneType::WalkSceneIsland) {
    SetFill(PlayerSleep.get(), 1);
    SetFill(PlayerFood.get(), 1);
  } else {
    const int level = PlayerPrefsKey::PlayerLevel();
    const int exp = PlayerPrefsKey::PlayerCurrentExp();
    SetLabel(CurretExp.get(), std::to_string(exp));
    SetLabel(MaxExp.get(), std::to_string(ExpNeeded(level)));
    // Both sides are cast because integer division would give 0 for any unfinished level: 30 of
    // 120 must give 0.25.
    SetFill(PlayerExp.get(), static_cast<float>(exp) / static_cast<float>(ExpNeeded(level)));
    SetLabel(AttackText.get(), std::to_string(level + 1));
    // Cancelled first, so a restart cannot leave two timers draining the water at double speed.
    CancelInvoke("WaterValueDown");
    InvokeRepeating("WaterValueDown", 0, 0.05f);
  }
  SetCoin(PlayerPrefsKey::GetGameCoins());
  Time::SetTimeScale(1);
  SetControls(true);
  SetShown(CommmonPanel.get(), true);
  // Asks for the next interstitial now, so it has the length of the round to load.
  if (MobileAdsManager::Instance && !MobileAdsManager::Instance->IsInterstitialReady())
    MobileAdsManager::Instance->RequestInterstitial();
}

// Adds experience and, at the threshold, raises the level by one and carries the rest over. With a
// threshold of 100, 90 held and 30 gained, the sum is 120, the level goes up and 20 is kept. The
// level is stored before the labels are drawn, because the attack value is read back from storage.
void UIWalkScene::SetExp(int exp) {
  int level = PlayerPrefsKey::PlayerLevel();
  int sum = PlayerPrefsKey::PlayerCurrentExp() + exp;
  const bool topLevel = level >= PlayerPrefsKey::MaxLevel;
  if (!topLevel && sum >= ExpNeeded(level)) {
    sum -= ExpNeeded(level);
    level = std::min(level + 1, PlayerPrefsKey::MaxLevel);
    PlayerPrefsKey::PlayerLevel(level);
    // A level-up refills the health bar.
    SetHealth(100);
    if (UIReward::Instance) UIReward::Instance->ShowLevelUp();
  }
  // Checked against the new level, so a player who has just reached the top is capped as well.
  if (level >= PlayerPrefsKey::MaxLevel) sum = std::min(sum, ExpNeeded(level));
  PlayerPrefsKey::PlayerCurrentExp(sum);
  SetLabel(CurretExp.get(), std::to_string(sum));
  SetLabel(MaxExp.get(), std::to_string(ExpNeeded(level)));
  SetLabel(AttackText.get(), std::to_string(PlayerPrefsKey::PlayerAttack()));
  SetFill(PlayerExp.get(), static_cast<float>(sum) / static_cast<float>(ExpNeeded(level)));
}

void UIWalkScene::SetHealth(int healthValue) {
  SetFill(PlayerHealth.get(), static_cast<float>(healthValue) / 100);
  // Only exactly 0 ends the round, and the two-second delay leaves the scene visible before the
  // panel opens.
  if (healthValue == 0) Invoke("GameOver", 2);
}

void UIWalkScene::WaterValueDown() {
  // At one tick every 0.05 seconds this is 0.1 a second, so a full 100 lasts about 1000 seconds
  // and the warning at 20 comes after about 800.
  WaterValue -= 0.005f;
  if (WaterValue <= 0) {
    WaterValue = 0;
    SetFill(PlayerWater.get(), 0);
    // The timer stops before the game over, so it cannot end the same round twice; InitData starts
    // it again.
    CancelInvoke("WaterValueDown");
    GameOver();
    return;
  }
  // The flag limits the warning to one per dip, and it is not used up while there is no pop-up
  // object to show it.
  if (WaterValue <= 20 && !HasShowWaterLow && UIReward::Instance) {
    HasShowWaterLow = true;
    UIReward::Instance->ShowWaterLow();
  }
  SetFill(PlayerWater.get(), WaterValue / 100);
}

void UIWalkScene::SetWater() {
  // Refilling to 20 or more arms the low-water warning again: 5 plus 10 leaves it spent, 5 plus 20
  // rearms it. The value is capped at 100 so the bar never overfills.
  WaterValue += static_cast<float>(PlayerPrefsKey::AddWater);
  if (WaterValue >= 100) {
    WaterValue = 100;
    HasShowWaterLow = false;
  } else if (WaterValue >= 20) {
    HasShowWaterLow = false;
  }
  SetFill(PlayerWater.get(), WaterValue / 100);
}

void UIWalkScene::GameOver() {
  SetControls(false);
  SetShown(CommmonPanel.get(), false);
  HideMiniMap();
  // Time stays stopped until InitData or one of the ways out sets the scale back to 1.
  Time::SetTimeScale(0);
  SetShown(GameOverPanel.get(), true);
  if (WeatherSet) {
    WeatherSet->Hide();
    // Hiding the weather panel brings back the in-game HUD and its controls, which the
    // game over has just put away: put them away again.
    SetShown(CommmonPanel.get(), false);
    SetControls(false);
  }
}

void UIWalkScene::BuyContinue() {
  ClickButtonSound();
  // Too few coins swaps the game-over panel for the no-coin panel and charges nothing; having
  // exactly the price is enough.
  if (PlayerPrefsKey::GetGameCoins() < PlayerPrefsKey::RestartCoin) {
    SetShown(GameOverPanel.get(), false);
    ShowNoCoinPanel();
    return;
  }
  PlayerPrefsKey::AddGameCoins(-PlayerPrefsKey::RestartCoin);
  // An earlier try at a rewarded video may have left this true, which would make ContinueGame skip
  // its advertisement.
  isContinueWithAds = false;
  ContinueGame();
}

void UIWalkScene::WatchAdsToContinue() {
  // Set before the show, so that ContinueGame does not add a second advertisement after the
  // rewarded one.
  isContinueWithAds = true;
  ClickButtonSound();
  MobileAdsManager* ads = MobileAdsManager::Instance.get();
  if (!ads) return;
  // The video network is tried first and the other network's rewarded ad second. If neither is
  // ready nothing changes and the panel stays up.
  if (ads->IsRewardedVideoReady()) {
    TrackAdReport(AdAction::Show, AdEventType::RewardedVideo, MobileAdsManager::KorvaNetworkName, "Walk Continue");
    // Tells the video callbacks, which serve both placements, that this show earns a continue.
    KorvaAdsShow2 = true;
    VideoAdNetwork::Show(kRewardedVideo, this);
  } else if (ads->IsRewardedAdReady()) {
    TrackAdReport(AdAction::Show, AdEventType::RewardedVideo, MobileAdsManager::AdNetworkName, "Walk Continue");
    // The player may press the button again before the ad closes; the flag keeps the handler from
    // being added twice, which would continue the game twice.
    if (!rewardSubscribed_) {
      ads->RewardAdClosed.Add(this, &UIWalkScene::RewardAdsCall);
      rewardSubscribed_ = true;
    }
    ads->ShowRewardedAd();
  }
}

void UIWalkScene::RewardAdsCall() {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->RewardAdClosed.Remove(this, &UIWalkScene::RewardAdsCall);
  rewardSubscribed_ = false;
  // Closing the ad early earns nothing and leaves the panels as they are.
  if (!MobileAdsManager::Instance || !MobileAdsManager::Instance->IsRewardFinished) return;
  SetShown(NoCoinPanel.get(), false);
  SetShown(GameOverPanel.get(), false);
  ContinueGame();
}

// After a coin continue it tries to show one advertisement; each branch that shows one returns,
// and its closing callback calls ContinueGameCall. With a rewarded continue, no manager or nothing
// ready, the game goes on at once.
void UIWalkScene::ContinueGame() {
  MobileAdsManager* ads = MobileAdsManager::Instance.get();
  if (!isContinueWithAds && ads) {
    const bool interstitial = ads->IsInterstitialReady();
    const bool video = ads->IsVideoReady();
    const int flip = Random::Range(0, 2);
    enum class Pick { Interstitial, Video, House } pick = Pick::House;
    std::string houseName;
    if (flip == 1) {
      // The flip only sets which kind is preferred. With flip 1, no interstitial and a video
      // ready, the video is picked; House is left when neither is ready.
      pick = interstitial ? Pick::Interstitial : video ? Pick::Video : Pick::House;
      houseName = "Native";
    } else {
      pick = video ? Pick::Video : interstitial ? Pick::Interstitial : Pick::House;
      houseName = MobileAdsManager::AdNetworkName;
    }
    if (pick == Pick::Interstitial) {
      TrackAdReport(AdAction::Show, AdEventType::Interstitial, MobileAdsManager::AdNetworkName, "WalkGameOver");
      if (!interstitialSubscribed_) {
        ads->InterstitialClosed.Add(this, &UIWalkScene::OnInterstitialClosed);
        interstitialSubscribed_ = true;
      }
      ads->ShowInterstitial();
      return;
    }
    if (pick == Pick::Video) {
      TrackAdReport(AdAction::Show, AdEventType::Video, MobileAdsManager::KorvaNetworkName, "WalkGameOver");
      KorvaAdsShow = true;
      VideoAdNetwork::Show(kVideo, this);
      return;
    }
    if (BrelkAdUIManager::Instance && BrelkAdUIManager::Instance->IsFullscreenAdReady()) {
      TrackAdReport(AdAction::Show, AdEventType::Interstitial, houseName, "WalkGameOver");
      if (!nativeSubscribed_) {
        BrelkAdUIManager::Instance->FullscreenAdClosed.Add(this, &UIWalkScene::NativeDelayCall);
        nativeSubscribed_ = true;
      }
      BrelkAdUIManager::Instance->ShowFullscreenAd();
      return;
    }
    // Nothing could be shown, so an interstitial is requested for next time and the player is not
    // kept waiting.
    ads->RequestInterstitial();
  }
  ContinueGameCall();
}

void UIWalkScene::OnInterstitialClosed() {
  // Each show subscribes for itself, so the handler is removed here and the flag cleared for the
  // next one.
  if (MobileAdsManager::Instance)
    MobileAdsManager::Instance->InterstitialClosed.Remove(this, &UIWalkScene::OnInterstitialClosed);
  interstitialSubscribed_ = false;
  ContinueGameCall();
}

void UIWalkScene::NativeDelayCall() {
  if (BrelkAdUIManager::Instance)
    BrelkAdUIManager::Instance->FullscreenAdClosed.Remove(this, &UIWalkScene::NativeDelayCall);
  nativeSubscribed_ = false;
  ContinueGameCall();
}

void UIWalkScene::ContinueGameCall() {
  ClickButtonSound();
  SetShown(GameOverPanel.get(), false);
  // The creature is revived before InitData lets time run again.
  if (CurrentSceneType == SceneType::WalkSceneIsland && PlayerShared) PlayerShared->RevivalPlayer();
  InitData();
}

void UIWalkScene::OnVideoShowFailure(const std::string& placementId, VideoAdsShowError error,
                                     const std::string& message) {
  Log::Info("Video ad show failed: " + placementId + " " + ToString(error) + " " + message);
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  // A failed advertisement after a coin continue must not cost the player the round already paid
  // for, so the game goes on.
  if (KorvaAdsShow) ContinueGameCall();
  KorvaAdsShow = false;
  // A failed rewarded video leaves the game-over panel up, as a skipped one does.
  KorvaAdsShow2 = false;
}

void UIWalkScene::OnVideoShowStart(const std::string& placementId) { Log::Info("Video ad show start: " + placementId); }

void UIWalkScene::OnVideoShowClick(const std::string& placementId) {
  Log::Info("Video ad show click: " + placementId);
  if (KorvaAdsShow)
    TrackAdReport(AdAction::Clicked, AdEventType::Video, MobileAdsManager::KorvaNetworkName, "WalkGameOver");
  else if (KorvaAdsShow2)
    TrackAdReport(AdAction::Clicked, AdEventType::RewardedVideo, MobileAdsManager::KorvaNetworkName, "Walk Continue");
}

void UIWalkScene::OnVideoShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) {
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->ReloadKorvaAds(placementId);
  // The flags are copied and cleared before continuing, so no pending show is left marked when the
  // next round begins.
  const bool rewarded = KorvaAdsShow2;
  const bool gameOverAd = KorvaAdsShow;
  KorvaAdsShow = KorvaAdsShow2 = false;
  if (state == VideoAdsShowCompletionState::Completed) {
    Log::Info("Video ad show complete: " + placementId);
    // The rewarded video counts only when watched to the end, while the one after a coin continue
    // resumes the game even if skipped.
    if (rewarded) {
      SetShown(NoCoinPanel.get(), false);
      SetShown(GameOverPanel.get(), false);
      ContinueGame();
    }
  } else {
    Log::Info("Video ad show ended without completing: " + placementId);
  }
  if (gameOverAd) ContinueGameCall();
}

void UIWalkScene::GoTalkingScene() {
  // The game-over panel may have stopped time, so it is restored before leaving.
  Time::SetTimeScale(1);
  Engine::Get().scenes().LoadScene("LoadingSceneBack");
}

// The mini-game menu is our "Games": the advertisement step loads it by that scene's name.
void UIWalkScene::GoGames() {
  ClickButtonSound();
  SetShown(NoCoinPanel.get(), false);
  Time::SetTimeScale(1);
  if (MobileAdsManager::Instance)
    MobileAdsManager::Instance->ShowInterstitialAds("SmallGames");
  else
    Engine::Get().scenes().LoadScene("SmallGames");
}

void UIWalkScene::Exit() {
  Time::SetTimeScale(1);
  if (MobileAdsManager::Instance) MobileAdsManager::Instance->DestroyBanner();
  Application::Quit();
}

void UIWalkScene::ShowNoCoinPanel() {
  Time::SetTimeScale(0);
  SetShown(NoCoinPanel.get(), true);
}

void UIWalkScene::HideNoCoinPanel() {
  Time::SetTimeScale(1);
  SetShown(NoCoinPanel.get(), false);
}

void UIWalkScene::ShowRatePanel() {
  if (PlayerPrefsKey::HaveRate()) return;
  // Marked when the panel opens, not when the player rates, so closing it also counts and it is
  // not offered again.
  PlayerPrefsKey::HaveRate(true);
  Time::SetTimeScale(0);
  SetShown(RatePanel.get(), true);
}

void UIWalkScene::CloseRatePanel() {
  ClickButtonSound();
  Time::SetTimeScale(1);
  SetShown(RatePanel.get(), false);
}

void UIWalkScene::Share() {
  ClickButtonSound();
  // Closing the panel also restarts time, which ShowRatePanel had stopped.
  CloseRatePanel();
  ShareRequest request;
  request.subject = "Share to Friends";
  request.text = "I find a cool Talking Game, the link is " + StoreLink() + " . Wish play with you.Come join me! ";
  request.chooserTitle = "Share via...";
  Application::Share(request);
}

void UIWalkScene::Rate() {
  ClickButtonSound();
  CloseRatePanel();
  // Through the checked opener: a desktop has no store and shows the page's address.
  Engine::Get().System<AdLinkOpener>().Open(StoreLink());
  PlayerPrefsKey::HaveRate(true);
}

void UIWalkScene::ShowNoFood(const std::string& value) {
  // A message already on screen keeps its text and its timer: a second call after 3 seconds is
  // dropped, and the panel still goes at 4.
  if (NoFoodPanel && NoFoodPanel->activeSelf()) return;
  SetLabel(NoFoodText.get(), value);
  SetShown(NoFoodPanel.get(), true);
  Invoke("HideNoFood", 4);
}

void UIWalkScene::HideNoFood() { SetShown(NoFoodPanel.get(), false); }

void UIWalkScene::ShowGuide(const Vector3& position) {
  if (!GuidePanel) return;
  // The leading :: is needed because this method's name hides the class. The target is set before
  // the panel is shown, so the arrow does not start from an old position.
  if (auto* guide = GuidePanel->GetComponent<::ShowGuide>()) guide->Target = position;
  SetShown(GuidePanel.get(), true);
}

void UIWalkScene::HideGuide() {
  if (GuidePanel && GuidePanel->activeSelf()) GuidePanel->SetActive(false);
}

void UIWalkScene::ShowMiniMap() {
  ClickButtonSound();
  if (MiniMap) MiniMap->SetShown(true);
}

void UIWalkScene::HideMiniMap() {
  ClickButtonSound();
  if (MiniMap) MiniMap->SetShown(false);
}

// The value is the map scale from 0 (close) to 1 (the whole island).
void UIWalkScene::OnMiniSliderChange(float value) {
  if (MiniMap) MiniMap->SetMapScale(value);
}

void UIWalkScene::ClickButtonSound() {
  if (AudioSound && ButtonClick) AudioSound->PlayOneShot(ButtonClick);
}

void UIWalkScene::PlaySound(const std::shared_ptr<AudioClip>& clip, bool IsOneShot) {
  if (!clip || !AudioSound) return;
  // A one-shot plays over whatever the source is playing; the other way replaces the source's clip
  // and starts it.
  if (IsOneShot) {
    AudioSound->PlayOneShot(clip);
  } else {
    AudioSound->clip = clip;
    AudioSound->Play();
  }
}
