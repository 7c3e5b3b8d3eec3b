#pragma once
// Offered when a skin costs more than the player has: a rewarded advertisement from
// either network grants 100 coins, and only when the network reports the reward (a
// video watched to its end).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/sdk/ads/VideoAdNetwork.h"

namespace engine {
class Text;
}

inline constexpr int kRewardCoins = 100;

class UINoCoins : public engine::Behaviour, public engine::VideoAdsShowListener {
 public:
  UINoCoins();
  // The panel's two lines; they say what happened after a press of Watch.
  engine::Ref<engine::Text> TitleText;
  engine::Ref<engine::Text> OfferText;

  void OnEnable() override;
  void WatchAds();
  void RewardAdsCall();
  void Close();

  void OnVideoShowFailure(const std::string& placementId, engine::VideoAdsShowError error,
                          const std::string& message) override;
  void OnVideoShowStart(const std::string& placementId) override;
  void OnVideoShowClick(const std::string& placementId) override;
  void OnVideoShowComplete(const std::string& placementId, engine::VideoAdsShowCompletionState state) override;

 private:
  void ShowSecondNetworkVideo();
  void Say(const std::string& title, const std::string& offer);
  void SayRewarded();
  void SayNothingEarned();
};
