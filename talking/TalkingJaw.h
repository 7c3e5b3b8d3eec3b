#pragma once
// The dinosaur speaks with its mouth: while the repeated voice plays, the jaw opens
// with the voice's loudness at the moment being heard, syllable by syllable, and shuts
// in the pauses between them.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace engine

class TalkingJaw : public engine::Behaviour {
 public:
  static constexpr float kFrameSeconds = 0.02f;

  engine::Ref<engine::AudioSource> voice;  // the repeat's playback source
  engine::Ref<engine::Transform> jaw;
  float maxDegrees = 26;
  float attackSeconds = 0.025f;
  float releaseSeconds = 0.05f;
  // Below this share of the voice's loudest moment the mouth stays shut (breath and
  // room noise in the recording).
  float gate = 0.12f;

  void LateUpdate() override;
  // How far the jaw is open, 0..1.
  float opening() const { return opening_; }

  // The clip's loudness, one value per kFrameSeconds, scaled so its loudest frame is 1.
  static std::vector<float> Envelope(const engine::AudioClip& clip);

 private:
  const engine::AudioClip* seen_ = nullptr;
  std::vector<float> envelope_;
  float opening_ = 0;
  bool engaged_ = false;
};
