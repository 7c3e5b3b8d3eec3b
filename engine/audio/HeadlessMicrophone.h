#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MicrophoneBackend.h"

namespace engine {

/// A simulated microphone for headless runs and tests. It "hears" a tape of sounds
/// placed at times on its own clock (seconds since it was made, advanced by the game's
/// real frame time); everything else is silence. Capture is sample-exact: a stream opened
/// at rate f delivers, by clock time t, exactly the samples with index < floor(t * f),
/// and sample s is the tape at time s / f. A sound fed at the stream's rate, starting on
/// a sample boundary, comes through unchanged; other rates are resampled linearly.
class HeadlessMicrophone : public MicrophoneBackend {
 public:
  explicit HeadlessMicrophone(std::string deviceName = "Headless Microphone");
  ~HeadlessMicrophone() override;

  std::vector<std::string> Devices() override;
  std::unique_ptr<MicrophoneStream> Open(const std::string& device, int frequency) override;
  void Advance(double realDt) override;

  /// Seconds on the microphone clock.
  double Now() const;

  /// Places mono samples at frequency on the tape from startTime on. A later sound
  /// replaces an earlier one where they overlap.
  void Feed(std::vector<float> samples, int frequency, double startTime);
  /// Feeds a sound file (mixed down to mono) from startTime. False and a log line when
  /// the file cannot be read.
  bool FeedWav(const std::string& path, double startTime);
  /// Silence for seconds from startTime, replacing whatever was fed there.
  void FeedSilence(double seconds, double startTime);

  /// The room: from now on the microphone also hears what the game plays, at gain and
  /// latencySeconds late, as a phone's microphone hears its own speaker. Gain 0 (the
  /// default) hears nothing of it. Sound the game has not played yet reads as silence.
  void HearOutput(float gain, double latencySeconds = 0.05);
  /// What the game played (the audio system reports each block it submits): frames of
  /// interleaved output at rate, the last of them just now on this microphone's clock.
  void Played(const float* data, int frames, int channels, int rate);

 private:
  struct State;
  class Stream;
  std::shared_ptr<State> state_;
};

}  // namespace engine
