#pragma once
#include <span>

#include "engine/audio/FFTWindow.h"
#include "engine/core/Component.h"

namespace engine {

/// The ears of the scene. Sound is not placed in space, so the component only marks the
/// camera that listens; the static functions read and steer what the current engine's
/// mixer sent to the output.
class AudioListener : public Component {
 public:
  /// The last samples.size() output samples of a channel, oldest first (zeros before
  /// anything played, or for a bad channel or a request over 16384 samples).
  static void GetOutputData(std::span<float> samples, int channel);
  /// Magnitude spectrum of the last 2 * bands.size() output samples of a channel: band k
  /// is centred on k * outputRate / (2 * bands.size()) Hz, and a sine of amplitude A
  /// centred on a band reads about A there. bands.size() must be a power of two from 16
  /// to 8192; otherwise (or for a bad channel) every band reads 0.
  static void GetSpectrumData(std::span<float> bands, int channel, FFTWindow window);
  /// Overall output gain, after every mixer.
  static float volume();
  static void SetVolume(float volume);
  /// The output rate of the current engine's mixer (48000 without an engine).
  static int outputSampleRate();
};

}  // namespace engine
