#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioOutputDevice.h"

namespace engine {

/// Headless output: consumes audio at exactly the simulated rate (an integer sample
/// clock, so frames per second never drift), and optionally records everything it was
/// given to a 16-bit WAV file, finished when the device is destroyed.
class NullAudioOutputDevice : public AudioOutputDevice {
 public:
  /// wavPath empty = discard. A file that cannot be opened is logged and the device
  /// still runs.
  explicit NullAudioOutputDevice(int sampleRate = 48000, int channels = 2,
                                 const std::string& wavPath = "");
  ~NullAudioOutputDevice() override;

  int SampleRate() const override { return sampleRate_; }
  int Channels() const override { return channels_; }
  int FramesToRender(double realDt) override;
  void Submit(const float* data, int frames) override;

  /// Frames submitted so far.
  int64_t FramesSubmitted() const { return submitted_; }
  bool IsWriting() const;

 private:
  struct Writer;
  int sampleRate_;
  int channels_;
  double clock_ = 0;      // seconds of real time consumed
  int64_t requested_ = 0;  // frames handed out by FramesToRender
  int64_t submitted_ = 0;
  std::unique_ptr<Writer> writer_;
};

}  // namespace engine
