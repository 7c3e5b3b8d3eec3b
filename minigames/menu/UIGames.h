#pragma once
// The mini-game menu's one behaviour: the bottom banner while the menu is open, the
// game buttons, and the way back to the talking scene through a full-screen ad.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/sdk/ads/VideoAdNetwork.h"

class UIGames : public engine::Behaviour, public engine::VideoAdsShowListener {
 public:
  static constexpr const char* kBackScene = "OutDoor";

  // Covers the screen while a game's scene loads.
  engine::GameObject* LoadingPanel = nullptr;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // `number` is the scene name the game button carries.
  void SelectGames(const std::string& number);
  void ExitGames();

  // The exit video of the second network.
  void OnVideoShowFailure(const std::string& placementId, engine::VideoAdsShowError error,
                          const std::string& message) override;
  void OnVideoShowStart(const std::string& placementId) override;
  void OnVideoShowClick(const std::string& placementId) override;
  void OnVideoShowComplete(const std::string& placementId, engine::VideoAdsShowCompletionState state) override;

  // Which ad kind an exit tried first (0 video, 1 interstitial), for the logs and tests.
  int lastExitOrder() const { return lastExitOrder_; }

 private:
  bool TryVideo();
  bool TryInterstitial();
  void DelayCall();
  void LoadBack();
  int lastExitOrder_ = -1;
  bool leaving_ = false;
};
