#pragma once
// The loading screen back to the talking scene: like the island's, and at the end an
// interstitial or a second-network video in random order, else a house advertisement.
#include "app/flow/LoadingBar.h"
#include "app/flow/UILoading.h"
#include "engine/sdk/ads/VideoAdNetwork.h"

class UILoadingBack : public UILoading, public engine::VideoAdsShowListener {
 public:
  void Start() override;
  void CompleteLoad();
  void OnInterstitialClosed2();
  void NativeDelayCall();

  void OnVideoShowFailure(const std::string& placementId, engine::VideoAdsShowError error,
                          const std::string& message) override;
  void OnVideoShowStart(const std::string& placementId) override;
  void OnVideoShowClick(const std::string& placementId) override;
  void OnVideoShowComplete(const std::string& placementId, engine::VideoAdsShowCompletionState state) override;

 protected:
  const char* SceneToLoad() const override { return "OutDoor"; }
  void OnLoaded() override { CompleteLoad(); }

 private:
  void ShowInterstitial();
  void ShowVideo();
  void LetIn() { loading::LetSceneIn(_asyncOperation); }
};
