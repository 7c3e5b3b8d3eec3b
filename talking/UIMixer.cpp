/*
 * Routes the voice through the mixer group of the chosen effect and sets that group's level. The
 * effect name and the volume live in preferences, so the panel, the routing and the level all
 * start from the same stored values. Init must find the play source before the effect is applied;
 * after that, ChangedToggle and OnVolumeChanged store the new value first and let SetMixVolume
 * push it to the mixer.
 */
#include "talking/UIMixer.h"

#include "ads/MobileAdsManager.h"
#include "app/AnalyticsManager.h"
#include "app/PlayerPrefsKey.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "talking/RepeatStateMachine.h"

using namespace engine;

namespace {

std::string StoredMixerName() { return PlayerPrefs::GetString("MixerName", "Child"); }

// Takes the first machine in object order, skipping objects already due to be destroyed, whose
// play source would soon be gone.
RepeatStateMachine* FindVoiceMachine() {
  for (GameObject* go : Engine::Get().objects()) {
    if (go->IsDestroyRequested()) continue;
    if (auto* m = go->GetComponent<RepeatStateMachine>()) return m;
  }
  return nullptr;
}

}  // namespace

int UIMixer::MixerIndex(const std::string& mixerName) {
  for (size_t i = 0; i < kMixerNames.size(); ++i)
    if (mixerName == kMixerNames[i]) return static_cast<int>(i);
  return 0;
}

void UIMixer::Init() {
  if (RepeatStateMachine* machine = FindVoiceMachine()) AudioSet = machine->AudioSoucePlay;
  if (!AudioSet) Log::Warning("UIMixer: the scene has no voice play source");
  // Goes through the same path as a player's choice, so it also stores the name again, stamps
  // MoreCloseTime and sends the analytics event.
  ChangedToggle(StoredMixerName());
  SetMixVolume();
}

void UIMixer::ChangedToggle(const std::string& mixerName) {
  size_t index = static_cast<size_t>(MixerIndex(mixerName));
  if (AudioSet && index < Group.size()) AudioSet->outputAudioMixerGroup = Group[index];
  // Has to precede SetMixVolume, which reads the name back to choose the parameter; otherwise the
  // level would go to the previous effect.
  PlayerPrefs::SetString("MixerName", mixerName);
  SetMixVolume();
  PlayerPrefsKey::MoreCloseTime = Time::time();
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventDesign("Click:ChangedMixer:" + mixerName, -1);
}

// Each effect has its own level parameter, built from its name: "Child" gives "ChildVolume". The
// volume field is refreshed even when no source, group or mixer is there to receive it.
void UIMixer::SetMixVolume() {
  volume = PlayerPrefs::GetFloat("CurrentVolume", 5);
  if (!AudioSet || !AudioSet->outputAudioMixerGroup) return;
  auto mixer = AudioSet->outputAudioMixerGroup->audioMixer();
  if (!mixer) return;
  std::string parameter = StoredMixerName() + "Volume";
  if (!mixer->SetFloat(parameter, volume)) Log::Warning("UIMixer: the voice mixer has no parameter " + parameter);
}

void UIMixer::ShowPanel() {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventDesign("Click:ShowMixerPanel", -1);
  if (HideAds && MobileAdsManager::Instance) MobileAdsManager::Instance->HideBannerAds();
  if (MixerPanel) MixerPanel->SetActive(true);
  SetToggle();
  volume = PlayerPrefs::GetFloat("CurrentVolume", 5);
  // Putting the stored level on the slider must not count as the player moving it.
  if (VolumeSlider) VolumeSlider->SetValueWithoutNotify(volume);
}

// Toggles are matched to effects by position, so UGUIToggles must follow the order of kMixerNames.
// Setting them silently keeps the redraw from counting as a new choice.
void UIMixer::SetToggle() {
  size_t index = static_cast<size_t>(MixerIndex(StoredMixerName()));
  if (index < UGUIToggles.size() && UGUIToggles[index]) UGUIToggles[index]->SetIsOnWithoutNotify(true);
  // Within a group the others go off; without one, switch them off by hand.
  for (size_t i = 0; i < UGUIToggles.size(); ++i)
    if (i != index && UGUIToggles[i] && UGUIToggles[i]->isOn()) UGUIToggles[i]->SetIsOnWithoutNotify(false);
}

void UIMixer::HidePanel() {
  if (MixerPanel) MixerPanel->SetActive(false);
  if (HideAds && MobileAdsManager::Instance) MobileAdsManager::Instance->ShowBannerAds(TextAnchor::LowerCenter);
  PlayerPrefsKey::MoreCloseTime = Time::time();
}

void UIMixer::OnVolumeChanged() {
  PlayerPrefsKey::MoreCloseTime = Time::time();
  if (!VolumeSlider) return;
  float value = VolumeSlider->value();
  // ShowPanel loads the same stored level into the field and the slider, so an unchanged position
  // writes nothing.
  if (value == volume) return;
  volume = value;
  PlayerPrefs::SetFloat("CurrentVolume", volume);
  SetMixVolume();
}
