#pragma once
// The start loading screen: loads the talking scene in the background, runs the bar and
// the little dinosaur, and at most once a day shows an advertisement before letting
// the scene in.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Graphic.h"

class LoadingSceneManager : public engine::Behaviour {
 public:
  bool autoLoading = true;
  engine::Ref<engine::GameObject> moveDragon;
  engine::Vector3 SetMove;
  engine::Ref<engine::Image> LoadingImage;
  float ProgressBarSpeed = 2;
  std::shared_ptr<engine::AsyncOperation> _asyncOperation;
  std::string _sceneToLoad = "OutDoor";
  float _fillTarget = 0;

  void Start() override;
  void Update() override;
  virtual engine::Coroutine LoadAsynchronously();
  virtual void LoadingSetup();

  static float Approach(float from, float to, float amount);
  void OnInterstitialClosed();
  void NativeDelayCall();

  // The shown fill: the bar's fill amount (kept here too when there is no bar).
  float fill() const;

 private:
  void SetFill(float value);
  float fill_ = 0;
  void LetIn();
};
