#pragma once
#include <memory>

namespace engine {

class AudioMixer;

/// Builds the voice mixer: under "Master", one group per voice effect named as
/// VoiceEffect::Name gives ("Common" ... "Chipmunk"), each holding that VoiceEffect and
/// exposing the float parameter name + "Volume" (e.g. "ChildVolume") that sets its
/// level, default 5.
class VoiceMixer {
 public:
  static std::shared_ptr<AudioMixer> Create();
};

}  // namespace engine
