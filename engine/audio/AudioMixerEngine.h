#pragma once
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/FFTWindow.h"
#include "engine/audio/SpectrumAnalyzer.h"

namespace engine {

class AudioMixer;
class AudioVoice;

/// The mixing core: renders every registered voice, through the mixers their output
/// groups belong to, into float frames at the device format, and keeps the most recent
/// output for the listener's GetOutputData / GetSpectrumData. Main thread only.
class AudioMixerEngine {
 public:
  /// Largest block rendered in one pass; longer requests are split.
  static constexpr int kBlockFrames = 512;
  /// Frames of output history kept per channel (enough for 8192 spectrum bands).
  static constexpr int kHistoryFrames = 16384;

  AudioMixerEngine(int sampleRate, int channels);
  ~AudioMixerEngine();

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  /// Changes the output format (a new device). Voices keep their positions; effect
  /// chains are re-prepared, which drops their tails; the output history is cleared.
  void SetFormat(int sampleRate, int channels);

  /// Overall gain of the output, after all mixers.
  float masterVolume = 1.0f;

  /// Registers a voice; the engine keeps only a weak reference, so a voice whose owner
  /// is destroyed drops out by itself. Adding twice has no effect.
  void AddVoice(const std::shared_ptr<AudioVoice>& voice);
  void RemoveVoice(const AudioVoice* voice);
  /// Takes over a playing voice whose owner is going away and lets it fall silent over
  /// `seconds` instead of stopping dead (the music of a scene being left), keeping the
  /// mixer of its group alive for as long; then the voice stops and is dropped. A voice
  /// that is not playing, or muted, just stops.
  void FadeOut(std::shared_ptr<AudioVoice> voice, float seconds);
  /// Voices still fading out (for tests and tools).
  int FadingVoices() const { return static_cast<int>(fading_.size()); }
  /// Mixers are registered automatically when a voice routes to one of their groups;
  /// adding one explicitly lets its effect tails keep ringing even with no voice left.
  void AddMixer(const std::shared_ptr<AudioMixer>& mixer);

  /// Renders frames frames into out (interleaved, channels()), advancing every voice.
  /// Output is clamped to [-1, 1].
  void Render(float* out, int frames);

  /// Copies the last out.size() output samples of a channel (oldest first).
  void GetOutputData(std::span<float> out, int channel) const;
  /// Spectrum of the last 2 * bands.size() output samples of a channel (see
  /// SpectrumAnalyzer for the scale). Bands are zeroed for an invalid size or channel.
  void GetSpectrumData(std::span<float> bands, int channel, FFTWindow window);

  /// Total frames rendered so far: the audio clock.
  int64_t FramesRendered() const { return framesRendered_; }

 private:
  void RenderBlock(float* out, int frames);
  void StepFades(int frames);

  struct Fading {
    std::shared_ptr<AudioVoice> voice;
    std::shared_ptr<AudioMixer> mixer;  // the group's mixer, kept for the fade's length
    float fromVolume = 1;
    int64_t framesLeft = 0, framesTotal = 1;
  };

  int sampleRate_;
  int channels_;
  std::vector<std::weak_ptr<AudioVoice>> voices_;
  std::vector<std::weak_ptr<AudioMixer>> mixers_;
  std::vector<Fading> fading_;
  std::vector<float> history_;  // interleaved ring of kHistoryFrames frames
  int64_t framesRendered_ = 0;
  SpectrumAnalyzer analyzer_;
  std::vector<float> scratch_;
};

}  // namespace engine
