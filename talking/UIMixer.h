#pragma once
// The voice panel: which of the ten voice effects the dinosaur repeats with, and its
// level. Each effect is a group of the voice mixer; choosing one routes the voice
// machine's play source through it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioMixerGroup;
class AudioSource;
class GameObject;
class Slider;
class Toggle;
}

class UIMixer : public engine::Behaviour {
 public:
  static constexpr std::array<const char*, 10> kMixerNames{"Common", "Robot", "Zombie", "Child", "Deep",
                                                           "Giant",  "Echo",  "Ghost",  "Cave",  "Chipmunk"};
  // The index of an effect name; 0 for any other name.
  static int MixerIndex(const std::string& mixerName);

  bool HideAds = true;
  std::vector<engine::Ref<engine::Toggle>> UGUIToggles;
  std::vector<std::shared_ptr<engine::AudioMixerGroup>> Group;
  engine::Ref<engine::GameObject> MixerPanel;
  engine::Ref<engine::Slider> VolumeSlider;
  engine::Ref<engine::AudioSource> AudioSet;
  float volume = 5;

  void Init();
  void ChangedToggle(const std::string& mixerName);
  void SetMixVolume();
  void ShowPanel();
  void SetToggle();
  void HidePanel();
  void OnVolumeChanged();
};
