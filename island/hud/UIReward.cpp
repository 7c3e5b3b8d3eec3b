#include "island/hud/UIReward.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "island/hud/UIWalkScene.h"

using namespace engine;

Ref<UIReward> UIReward::Instance;

namespace {
const bool kResetRegistered = StaticResets::Add([] { UIReward::Instance = nullptr; });

void Play(const std::shared_ptr<AudioClip>& clip) {
  if (UIWalkScene::Instance) UIWalkScene::Instance->PlaySound(clip, true);
}
void SetShown(const Ref<GameObject>& go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

UIReward::UIReward() {
  Expose("Hide", &UIReward::Hide);
  Expose("HideLevelUp", &UIReward::HideLevelUp);
  Expose("HideWaterLow", &UIReward::HideWaterLow);
}

void UIReward::Awake() {
  (void)kResetRegistered;
  Instance = this;
}

void UIReward::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void UIReward::Show() {
  Play(CompleteTask);
  SetShown(Reward, true);
  Invoke("Hide", 2);
}

void UIReward::Hide() {
  SetShown(Reward, false);
  if (UIWalkScene::Instance) UIWalkScene::Instance->ShowRatePanel();
}

void UIReward::ShowLevelUp() {
  Play(LevelUpAudio);
  SetShown(LevelUP, true);
  Invoke("HideLevelUp", 4);
}

void UIReward::HideLevelUp() { SetShown(LevelUP, false); }

void UIReward::ShowWaterLow() {
  Play(DialogShow);
  SetShown(WaterLow, true);
  Invoke("HideWaterLow", 4);
}

void UIReward::HideWaterLow() { SetShown(WaterLow, false); }
