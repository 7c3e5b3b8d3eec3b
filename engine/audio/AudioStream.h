#pragma once

namespace engine {

/// Sound that is made while it plays (music composed as it goes, ambience that follows
/// the scene): the mixer asks for each block as it renders it, so nothing is synthesised
/// ahead of time and nothing is held but the generator's own state. A voice (or source)
/// plays a stream in place of a clip. Called on the main thread, inside the mixer's
/// render pass; a paused or stopped voice does not ask, so the stream's time stands still.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  /// Writes frames frames of interleaved sound (channels at sampleRate) into out,
  /// overwriting what is there. Blocks never exceed AudioMixerEngine::kBlockFrames.
  virtual void Read(float* out, int frames, int sampleRate, int channels) = 0;
};

}  // namespace engine
