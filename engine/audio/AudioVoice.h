#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;
class AudioMixerGroup;
class AudioStream;

/// The playback state of one source: a clip with position, pitch, volume, loop and mute,
/// plus the one-shots started on it, routed to an output group. AudioSource wraps one;
/// tests and tools may use it directly with an AudioMixerEngine.
///
/// Positions advance only when the mixer renders, i.e. on audio time: a game paused by
/// its time scale keeps its sounds going. Main thread only.
class AudioVoice {
 public:
  std::shared_ptr<AudioClip> clip;
  /// Sound made as it plays, used when there is no clip. Pitch does not apply to it, and
  /// its volume glides across each block, so a fade made frame by frame has no steps.
  std::shared_ptr<AudioStream> stream;
  /// Playback rate factor (1 = as recorded, 2 = an octave up and twice as fast).
  /// Clamped to [0, 3] while mixing.
  float pitch = 1.0f;
  /// Linear gain in [0, 1] (values above 1 are allowed and amplify).
  float volume = 1.0f;
  bool loop = false;
  /// Muted voices keep advancing, silently.
  bool mute = false;
  /// Where the sound goes; empty = straight to the output.
  std::shared_ptr<AudioMixerGroup> outputGroup;
  /// Called by the mixer before each render pass, to copy settings in from an owner.
  std::function<void()> beforeRender;

  /// Changes the clip: the old one stops (one-shots go on) and the position rewinds.
  void SetClip(std::shared_ptr<AudioClip> newClip);

  /// Starts the clip. A playing or paused voice restarts from the beginning; a stopped
  /// one starts from the position set with SetTime (0 by default).
  void Play();
  /// Stops the clip and every one-shot, and rewinds.
  void Stop();
  void Pause();
  void UnPause();
  /// Plays clip once over whatever is playing, at volume * volumeScale, with this
  /// voice's pitch and group. Stop ends it; the voice's clip is not changed.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

  /// True while the clip or a one-shot plays and the voice is not paused.
  bool IsPlaying() const;
  bool IsPaused() const { return paused_; }

  /// Position in the clip in seconds / in frames of the clip.
  float time() const;
  void SetTime(float seconds);
  int timeSamples() const;
  void SetTimeSamples(int samples);

  /// Adds this voice's sound for frames output frames into out (interleaved, outChannels
  /// at outRate) and advances the positions. Used by AudioMixerEngine.
  void Render(float* out, int frames, int outRate, int outChannels);

 private:
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    double position = 0;
    float volumeScale = 1;
  };
  // Returns false when a non-looping clip ran out.
  static bool RenderClip(const AudioClip& clip, double& position, bool looping, float gain,
                         double step, float* out, int frames, int outChannels);

  void RenderStream(float* out, int frames, int outRate, int outChannels, float gain);

  bool playing_ = false;
  bool paused_ = false;
  float streamGain_ = -1;  // the gain the last stream block ended on (-1: none yet)
  std::vector<float> streamBlock_;
  double position_ = 0;  // in clip frames, fractional
  std::vector<OneShot> oneShots_;
};

}  // namespace engine
