#pragma once
#include <memory>
#include <span>
#include <string>

#include "engine/audio/AudioMixerEngine.h"
#include "engine/audio/AudioOutputDevice.h"
#include "engine/audio/FFTWindow.h"
#include "engine/audio/MicrophoneRecorder.h"

namespace engine {

class HeadlessMicrophone;

/// Choices for AudioSystem::CreateHeadless / CreateDesktop.
struct AudioSettings {
  int sampleRate = 48000;
  int channels = 2;
  /// Headless: WAV file that receives everything mixed ("" = none).
  std::string outputWav;
  /// Headless: sound file fed into the simulated microphone at start ("" = none).
  std::string microphoneWav;
  /// Headless: whether the simulated microphone exists at all.
  bool microphone = true;
  /// Desktop: queued output, in seconds.
  double latencySeconds = 0.06;
};

/// The audio of one running engine: the mixing core, an output device and the
/// microphones. Advance once per frame with the frame's real (unscaled) duration: it
/// captures the microphones, renders what the device needs, and submits it.
/// Main thread only.
class AudioSystem {
 public:
  AudioSystem(std::unique_ptr<AudioOutputDevice> output, std::unique_ptr<MicrophoneBackend> microphones);
  ~AudioSystem();

  /// Null output at the simulated rate (optionally recorded to a WAV) and a headless
  /// microphone (optionally fed from a WAV from time 0), or none at all.
  static std::unique_ptr<AudioSystem> CreateHeadless(const AudioSettings& settings = {});
  /// SDL2 output and capture; falls back to a null output (with a log line) when the
  /// machine has no audio device.
  static std::unique_ptr<AudioSystem> CreateDesktop(const AudioSettings& settings = {});

  void Advance(double realDt);

  AudioMixerEngine& Mixer() { return mixer_; }
  MicrophoneRecorder& Microphones() { return recorder_; }
  AudioOutputDevice& Output() { return *output_; }
  /// The simulated microphone of a headless system, or null.
  HeadlessMicrophone* Headless();

 private:
  std::unique_ptr<AudioOutputDevice> output_;
  AudioMixerEngine mixer_;
  MicrophoneRecorder recorder_;
  std::vector<float> buffer_;
};

}  // namespace engine
