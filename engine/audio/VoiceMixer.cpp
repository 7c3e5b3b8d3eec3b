#include "engine/audio/VoiceMixer.h"

#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/VoiceEffect.h"

namespace engine {

std::shared_ptr<AudioMixer> VoiceMixer::Create() {
  auto mixer = AudioMixer::Create("VoiceMixer");
  for (int i = 0; i < 10; ++i) {
    const auto kind = static_cast<VoiceEffectKind>(i);
    const std::string name = VoiceEffect::Name(kind);
    auto group = mixer->AddGroup(name);
    auto& effect = static_cast<VoiceEffect&>(group->AddEffect(std::make_unique<VoiceEffect>(kind)));
    // The group (and its effect) lives as long as the mixer that holds this callback.
    VoiceEffect* target = &effect;
    mixer->ExposeParameter(name + "Volume", VoiceEffect::kDefaultLevel,
                           [target](float level) { target->SetLevel(level); });
  }
  return mixer;
}

}  // namespace engine
