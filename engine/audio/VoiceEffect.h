#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/audio/AudioEffect.h"

namespace engine {

/// The ten voices the talking dinosaur can repeat with, in the voice panel's order.
enum class VoiceEffectKind { Common, Robot, Zombie, Child, Deep, Giant, Echo, Ghost, Cave, Chipmunk };

/// One voice effect chain. Its level (the voice panel's slider) runs from 0 to 10,
/// default 5, and sets how strong the effect is:
///   Common    plain voice; level is loudness, (level - 5) * 1.2 dB.
///   Robot     ring modulation at 50 + 10 * level Hz and a metallic 6 ms comb whose
///             feedback grows with level; telephone-like band.
///   Zombie    pitch down (1 + 0.4 * level) semitones, tanh distortion driven harder
///             with level, a slow 6 Hz tremolo and a dark tone.
///   Child     pitch up (3 + 0.6 * level) semitones, brighter.
///   Deep      pitch down (2 + 0.6 * level) semitones, fuller lows.
///   Giant     pitch down (6 + 0.8 * level) semitones, spoken slower (tempo
///             1 - 0.012 * level), a chest resonance and a big hall.
///   Echo      echoes every 0.3 s; feedback 0.2 + 0.055 * level, damped in the loop.
///   Ghost     wavering vibrato, tremolo, thin band and a long airy reverb; wetter with level.
///   Cave      early reflections and a long dark reverb; bigger and wetter with level.
///   Chipmunk  pitch up (7 + level) semitones: an octave at the default level.
/// Levels outside [0, 10] are clamped.
///
/// Voices are mono: on a wider bus the chain runs on the mix of its channels up to the
/// first stage that makes width (reverb, early reflections), and wide from there on.
class VoiceEffect : public AudioEffect {
 public:
  static constexpr float kMinLevel = 0.0f;
  static constexpr float kMaxLevel = 10.0f;
  static constexpr float kDefaultLevel = 5.0f;
  /// The names used for mixer groups and their parameters ("Child" → "ChildVolume").
  static const char* Name(VoiceEffectKind kind);
  /// The kind with that exact (case-sensitive) name, or nothing.
  static std::optional<VoiceEffectKind> FromName(std::string_view name);

  explicit VoiceEffect(VoiceEffectKind kind);
  ~VoiceEffect() override;

  VoiceEffectKind kind() const { return kind_; }
  void SetLevel(float level);
  float level() const { return level_; }

  void Prepare(int sampleRate, int channels, int maxFrames) override;
  void Process(float* data, int frames) override;
  void EndOfInput() override;
  bool IsRinging(int64_t framesSinceInput) const override;

 private:
  void Configure();
  VoiceEffectKind kind_;
  float level_ = kDefaultLevel;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::vector<std::unique_ptr<AudioEffect>> stages_;
  size_t firstWide_ = 0;     // stages before this run on the mono mix
  std::vector<float> mono_;  // that mix, for one block
};

}  // namespace engine
