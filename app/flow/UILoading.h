#pragma once
// The loading screen into the island: a native overlay advertisement over `AdRect`
// while the island loads, and a bar that fills at 0.3 a second.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class UILoading : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> AdRect;
  engine::Ref<engine::Image> ProgressBar;
  engine::Ref<engine::RectTransform> Dino;
  engine::Vector3 SetVec;
  std::shared_ptr<engine::AsyncOperation> _asyncOperation;
  float _fillTarget = 0;

  void Start() override;
  void Update() override;
  virtual engine::Coroutine LoadAsynchronously();
  static float Approach(float from, float to, float amount);
  float fill() const;

 protected:
  virtual const char* SceneToLoad() const { return "WalkSceneIsland"; }
  virtual void OnLoaded();
  void SetFill(float value);
  float fill_ = 0;
};
