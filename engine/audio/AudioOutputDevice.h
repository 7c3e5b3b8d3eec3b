#pragma once

namespace engine {

/// Where mixed audio goes. The mixer runs on the main thread once per frame: it asks the
/// device how many frames to render for the frame's real duration, renders them and
/// submits them. Implementations hand the frames to their own threads if they need to.
class AudioOutputDevice {
 public:
  virtual ~AudioOutputDevice() = default;
  virtual int SampleRate() const = 0;
  virtual int Channels() const = 0;
  /// Frames to render now, given realDt seconds of real (unscaled) time since the last
  /// call. Never negative.
  virtual int FramesToRender(double realDt) = 0;
  /// Takes frames interleaved floats in [-1, 1].
  virtual void Submit(const float* data, int frames) = 0;
};

}  // namespace engine
