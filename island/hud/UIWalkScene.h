#pragma once
// The walk scene's HUD and game loop: the player's four vital bars, coins, the home
// marker, the no-food message, the touch-point guide, the minimap switch, the game over
// with its continues (coins then an advertisement, or a rewarded video of either
// network), rate and share, and the ways out. On the island (`WalkSceneIsland`) the bars
// follow the player's creature record every frame; the two older scene types keep a
// water countdown and an experience bar instead.
//
// The creatures reach it through WalkSceneLink (game over, no food, the player's
// record), which it publishes while it lives; the second video network reaches it as the
// listener of its shows.
#include <string>

#include "creature/WalkSceneLink.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/sdk/ads/VideoAdNetwork.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
class Image;
class Text;
}  // namespace engine
class UIWeather;
class MiniMapView;

enum class SceneType : int { WalkScene = 0, WalkSceneSea = 1, WalkSceneIsland = 2 };

class UIWalkScene : public engine::Behaviour, public engine::VideoAdsShowListener {
 public:
  static engine::Ref<UIWalkScene> Instance;

  SceneType CurrentSceneType = SceneType::WalkSceneIsland;
  engine::Ref<shared> PlayerShared;
  engine::Ref<UIWeather> WeatherSet;
  engine::Ref<engine::GameObject> NoCoinPanel, GameOverPanel, RatePanel, CommmonPanel, NoFoodPanel, GuidePanel,
      HomeNavi;
  engine::Ref<engine::Image> PlayerHealth, PlayerWater, PlayerExp, PlayerFood, PlayerSleep;
  engine::Ref<engine::Text> CurretExp, MaxExp, AttackText, CoinText, NoFoodText;
  engine::Ref<engine::AudioSource> AudioSound;
  std::shared_ptr<engine::AudioClip> ButtonClick;
  // Our own minimap (a top-down camera in a corner of the screen); may be empty.
  engine::Ref<MiniMapView> MiniMap;

  UIWalkScene();
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void SetCoin(int coins);
  void InitData();
  void UpdatePlayerValue();
  void SetExp(int exp);
  void SetHealth(int healthValue);
  void SetWater();
  void WaterValueDown();
  void GameOver();
  void BuyContinue();
  void WatchAdsToContinue();
  void ContinueGame();
  void ContinueGameCall();
  void OnInterstitialClosed();
  void NativeDelayCall();
  void RewardAdsCall();
  void GoTalkingScene();
  void GoGames();
  void Exit();
  void ShowNoCoinPanel();
  void HideNoCoinPanel();
  void ShowRatePanel();
  void CloseRatePanel();
  void Share();
  void Rate();
  void ShowNoFood(const std::string& value);
  void HideNoFood();
  void ShowGuide(const engine::Vector3& position);
  void HideGuide();
  void ShowMiniMap();
  void HideMiniMap();
  void OnMiniSliderChange(float value);
  void ClickButtonSound();
  void PlaySound(const std::shared_ptr<engine::AudioClip>& clip, bool IsOneShot);

  // Second video network (the "video" and "rewardedVideo" placements).
  void OnVideoShowFailure(const std::string& placementId, engine::VideoAdsShowError error,
                          const std::string& message) override;
  void OnVideoShowStart(const std::string& placementId) override;
  void OnVideoShowClick(const std::string& placementId) override;
  void OnVideoShowComplete(const std::string& placementId, engine::VideoAdsShowCompletionState state) override;

  // Read by tests and scripts.
  float waterValue() const { return WaterValue; }
  bool continueWithAds() const { return isContinueWithAds; }

 private:
  // What the creatures see of the HUD. A member rather than a base, because the field
  // `PlayerShared` and the link's accessor would share one name.
  class CreatureLink final : public WalkSceneLink {
   public:
    explicit CreatureLink(UIWalkScene& hud) : hud_(hud) {}
    void GameOver() override { hud_.GameOver(); }
    void ShowNoFood(const std::string& value) override { hud_.ShowNoFood(value); }
    shared* PlayerShared() override { return hud_.PlayerShared.get(); }

   private:
    UIWalkScene& hud_;
  };
  CreatureLink link_{*this};

  static void SetFill(engine::Image* image, float fill);
  static void SetShown(engine::GameObject* go, bool shown);
  void SetLabel(engine::Text* text, const std::string& value);
  void SetControls(bool on);

  float WaterValue = 100;
  bool HasShowWaterLow = false;
  float CurrentBlood = 100, CurrentFood = 100, CurrentWater = 100, CurrentSleep = 100;
  bool isContinueWithAds = false;
  bool KorvaAdsShow = false, KorvaAdsShow2 = false;
  bool rewardSubscribed_ = false, interstitialSubscribed_ = false, nativeSubscribed_ = false;
};
