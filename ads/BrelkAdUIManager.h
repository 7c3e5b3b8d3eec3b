#pragma once
// Builds the house-ad views from the current house ads (BrelkAdManager), shows and
// hides them, and tells the caller when the full-screen ad is closed. Lives across
// scene loads as BrelkAdUIManager::Instance; a later copy destroys itself.
//
// Callers add their continuation to FullscreenAdClosed before ShowFullscreenAd (after
// testing IsFullscreenAdReady) and remove it when it runs.
#include "ads/BrelkBannerAdsUI.h"
#include "ads/BrelkFullscreenAdsUI.h"
#include "engine/ui/Text.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"

class BrelkAdUIManager : public engine::Behaviour {
 public:
  static engine::Ref<BrelkAdUIManager> Instance;

  // The interface canvas that receives the views; without one the manager makes its
  // own (one canvas unit per pixel, drawn above the game's interface).
  engine::Ref<engine::GameObject> parentCanvas;
  engine::Event<> FullscreenAdClosed;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // A full-screen view is on screen (the current one or a replaced one still shown).
  bool IsFullscreenAdShowing() const;

  bool IsFullscreenAdReady() const { return static_cast<bool>(currentFullscreenAd); }
  void ShowFullscreenAd();
  void HideFullscreenAd();
  void ShowBannerAd(engine::TextAnchor anchor);
  void ShowUpperBanner() { ShowBannerAd(engine::TextAnchor::UpperCenter); }
  void ShowLowerBanner() { ShowBannerAd(engine::TextAnchor::LowerCenter); }
  void HideBannerAd();

  // Builders, run on the house-ad client's init events.
  void BuildFullscreenAd();
  void BuildBannerAd();

  // The view templates by name ("BannerAdPrefab-V", "FullscreenAdPrefab-H", ...); null
  // for an unknown name. A template builds its view hidden, under `parent`.
  static const engine::Prefab* Template(const std::string& name);
  // Builds a template under `parent` (a construction scope, so the view wakes filled in).
  static engine::GameObject* Create(const engine::Prefab& prefab, engine::Transform* parent);
  static bool IsPortrait();
  engine::Rect CanvasRect() const;

  BrelkFullscreenAdsUI* currentFullscreen() const { return currentFullscreenAd.get(); }
  BrelkFullscreenAdsUI* previousFullscreen() const { return PreviousFullscreenAd.get(); }
  BrelkBannerAdsUI* currentBanner() const { return currentBannerAdPrefab.get(); }
  BrelkBannerAdsUI* previousBanner() const { return PreviousBannerAd.get(); }
  int savedBannerState() const { return beforeBannerState; }

 private:
  engine::Transform* CanvasTransform();
  void EnsureCanvas();
  engine::Ref<BrelkFullscreenAdsUI> PreviousFullscreenAd;
  engine::Ref<BrelkBannerAdsUI> PreviousBannerAd;
  engine::Ref<BrelkFullscreenAdsUI> currentFullscreenAd;
  engine::Ref<BrelkBannerAdsUI> currentBannerAdPrefab;
  int beforeBannerState = 0;
  bool isDuplicate_ = false;
  int backHandler_ = 0;
};
