#pragma once
#include <memory>

#include "engine/audio/AudioOutputDevice.h"

namespace engine {

/// Desktop output through SDL2. SDL pulls audio on its own thread; the main thread
/// renders ahead into a lock-free single-producer/single-consumer ring, keeping about
/// `latencySeconds` queued. An underrun plays silence rather than blocking either side.
class SdlAudioOutputDevice : public AudioOutputDevice {
 public:
  /// Opens the default output device. Empty pointer (and a log line) when SDL has no
  /// audio device; the caller falls back to a NullAudioOutputDevice.
  static std::unique_ptr<SdlAudioOutputDevice> Open(int sampleRate = 48000, int channels = 2,
                                                    double latencySeconds = 0.06);
  ~SdlAudioOutputDevice() override;

  int SampleRate() const override;
  int Channels() const override;
  int FramesToRender(double realDt) override;
  void Submit(const float* data, int frames) override;

 private:
  struct Impl;
  explicit SdlAudioOutputDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
