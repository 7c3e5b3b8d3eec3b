#pragma once
// The walk scene's short pop-ups: a reward, a level-up and a water-low warning.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioClip;
class GameObject;
}  // namespace engine

class UIReward : public engine::Behaviour {
 public:
  static engine::Ref<UIReward> Instance;

  engine::Ref<engine::GameObject> Reward, LevelUP, WaterLow;
  // Played by the content when the pop-ups show; may be empty.
  engine::Ref<engine::GameObject> LevelUPAni, WaterLowAni;
  std::shared_ptr<engine::AudioClip> LevelUpAudio, CompleteTask, DialogShow;

  UIReward();
  void Awake() override;

  void Show();
  void Hide();
  void ShowLevelUp();
  void ShowWaterLow();

 private:
  void HideLevelUp();
  void HideWaterLow();
};
