#pragma once
#include <cstdint>

namespace engine {

/// One stage of a mixer group's effect chain. Runs on the main thread inside the mixer,
/// on interleaved float blocks at the bus format.
class AudioEffect {
 public:
  virtual ~AudioEffect() = default;

  /// Called before the first Process and whenever the bus format changes; drops any
  /// signal held inside. Blocks passed to Process never exceed maxFrames.
  virtual void Prepare(int sampleRate, int channels, int maxFrames) = 0;

  /// Processes frames (interleaved, channels as prepared) in place.
  virtual void Process(float* data, int frames) = 0;

  /// The group's input has just gone silent (an utterance ended). Effects that buffer
  /// audio push it out now, so the end of the sound is not lost.
  virtual void EndOfInput() {}

  /// True while the effect still produces sound framesSinceInput frames after the input
  /// went silent (reverb and echo tails, buffered pitch-shifted audio). The group keeps
  /// running while any of its effects rings, and sleeps otherwise.
  virtual bool IsRinging(int64_t framesSinceInput) const { (void)framesSinceInput; return false; }
};

}  // namespace engine
