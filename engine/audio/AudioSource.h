#pragma once
#include <memory>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;
class AudioStream;
class AudioVoice;

/// A sound player on an object. Set the public fields, then Play; changes to the fields
/// take effect from the next block the mixer renders. Playback advances on audio time,
/// so sounds go on while the game is paused by its time scale. Disabling the component
/// or its object stops it; destroying it stops a clip at once, while a stream or a
/// looping clip fades out over kEndFadeSeconds (the music of a scene being left).
///
/// Changing `clip` stops the clip that was playing (one-shots go on) and rewinds.
class AudioSource : public Component {
 public:
  static constexpr float kEndFadeSeconds = 0.4f;
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  /// Sound made as it plays (see AudioStream), played when there is no clip.
  std::shared_ptr<AudioStream> stream;
  /// Playback rate (1 = as recorded, 2 = an octave up and twice as fast); [0, 3].
  float pitch = 1.0f;
  /// Linear gain; 1 = as recorded.
  float volume = 1.0f;
  bool loop = false;
  /// A muted source keeps playing (its time advances) without being heard.
  bool mute = false;
  /// Plays `clip` when the component becomes live.
  bool playOnAwake = false;
  /// The mixer group the sound goes through; empty = straight to the output.
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

  /// Plays `clip` (or `stream`) from the start (or from the position set with time / timeSamples
  /// while stopped). Does nothing without a clip.
  void Play();
  /// Stops the clip and every one-shot and rewinds.
  void Stop();
  void Pause();
  void UnPause();
  /// Plays a clip once over whatever plays, at volume * volumeScale, through the same
  /// group; `clip` is not changed. Stop ends it.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

  /// True while the clip or a one-shot plays and the source is not paused.
  bool isPlaying();
  /// Playback position of `clip` in seconds and in its samples.
  float time();
  void SetTime(float seconds);
  int timeSamples();
  void SetTimeSamples(int samples);

  /// The state the mixer plays (fields copied in); for tools and tests.
  AudioVoice& Voice();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Sync();
  void Register();
  // The component is going: stop, or hand a lasting sound to the mixer to fade out.
  void End();
  std::shared_ptr<AudioVoice> voice_;
  bool ended_ = false;
};

}  // namespace engine
