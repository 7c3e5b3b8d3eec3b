#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioEffect.h"

namespace engine {

/// Changes pitch without changing tempo (SoundTouch inside, tuned for speech:
/// 40 ms sequences, 15 ms seek window, 8 ms overlap). As a streaming effect it delays
/// its output by about a tenth of a second; at the end of an utterance the buffered
/// audio is flushed out so the last syllable is not lost. On a bus of several channels
/// it shifts their mix and writes it to each (the game's sounds are mono and unpanned).
class PitchShifter : public AudioEffect {
 public:
  PitchShifter();
  ~PitchShifter() override;

  /// Shift in semitones (12 = one octave up), clamped to [-24, 24].
  void SetSemitones(float semitones);
  float semitones() const { return semitones_; }
  /// Speaking rate without a change of pitch, clamped to [0.5, 1]: below 1 the voice
  /// drawls and its end comes out later (a stream cannot run ahead of its input).
  void SetTempo(float tempo);
  float tempo() const { return tempo_; }

  void Prepare(int sampleRate, int channels, int maxFrames) override;
  void Process(float* data, int frames) override;
  void EndOfInput() override;
  bool IsRinging(int64_t framesSinceInput) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  float semitones_ = 0;
  float tempo_ = 1;
};

}  // namespace engine
