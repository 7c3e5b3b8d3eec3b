/*
 * Shows three timed pop-ups, each with a sound through the walk HUD and a delayed call that hides
 * it again. Closing the reward leads on to the HUD's rate panel.
 */
#include "island/hud/UIReward.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "island/hud/UIWalkScene.h"
#include "engine/core/SingleInstance.h"

using namespace engine;

Ref<UIReward> UIReward::Instance;

namespace {

void Play(const std::shared_ptr<AudioClip>& clip) {
  if (UIWalkScene::Instance) UIWalkScene::Instance->PlaySound(clip, true);
}
void SetShown(const Ref<GameObject>& go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

UIReward::UIReward() {
  // Invoke finds the hide methods by these strings, so both places must change together.
  Expose("Hide", &UIReward::Hide);
  Expose("HideLevelUp", &UIReward::HideLevelUp);
  Expose("HideWaterLow", &UIReward::HideWaterLow);
}

void UIReward::Awake() {
  ClaimInstance<&Instance>(this, SecondInstance::Replaces);
}


void UIReward::Show() {
  Play(CompleteTask);
  SetShown(Reward, true);
  Invoke("Hide", 2);
}

void UIReward::Hide() {
  SetShown(Reward, false);
  // The rate panel waits until the reward is gone, and the HUD drops the request if it was made
  // before.
  if (UIWalkScene::Instance) UIWalkScene::Instance->ShowRatePanel();
}

void UIReward::ShowLevelUp() {
  Play(LevelUpAudio);
  SetShown(LevelUP, true);
  Invoke("HideLevelUp", 4);
}

void UIReward::HideLevelUp() { SetShown(LevelUP, false); }

void UIReward::ShowWaterLow() {
  // The HUD's water countdown calls this once per dip.
  Play(DialogShow);
  SetShown(WaterLow, true);
  Invoke("HideWaterLow", 4);
}

void UIReward::HideWaterLow() { SetShown(WaterLow, false); }
