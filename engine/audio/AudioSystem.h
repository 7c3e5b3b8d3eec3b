#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixerEngine.h"
#include "engine/audio/AudioOutputDevice.h"
#include "engine/audio/MicrophoneRecorder.h"
#include "engine/core/Engine.h"

namespace engine {

class HeadlessMicrophone;

/// How an engine's audio is set up. The game executable fills this from its command
/// line (`--audio-out FILE`, `--mic FILE`) and passes it to AudioSystem::Configure before
/// the first scene loads.
struct AudioSettings {
  enum class Devices {
    Auto,      // headless devices on a headless backend, SDL2 devices otherwise
    Headless,  // null output at the simulated rate, simulated microphone
    Desktop,   // SDL2 output and capture (null output when there is no sound card)
  };
  Devices devices = Devices::Auto;
  int sampleRate = 48000;
  int channels = 2;
  /// Headless: WAV file that receives everything mixed ("" = none).
  std::string outputWav;
  /// Headless: sound file fed into the simulated microphone ("" = none) ...
  std::string microphoneWav;
  /// ... from this many seconds after the start (real time, which is the game's time
  /// while the time scale is 1).
  double microphoneStartSeconds = 0.0;
  /// Headless: whether the simulated microphone exists at all. Without one the device
  /// list is empty.
  bool microphone = true;
  /// Desktop: audio queued ahead of the sound card, in seconds.
  double latencySeconds = 0.06;
};

/// The audio of one engine: the mixing core, an output device and the microphones.
/// Created on first use through engine.System<AudioSystem>() with automatic devices;
/// Configure replaces them. Each frame it captures the microphones before the game's
/// Update (so positions read in Update include everything heard up to this frame) and,
/// at the end of the frame, renders as much audio as the frame's real duration needs.
/// Audio time therefore follows real time, never the game's time scale.
/// Main thread only.
class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine);
  /// Stand-alone use (tools, benchmarks): explicit devices, advanced by hand.
  AudioSystem(std::unique_ptr<AudioOutputDevice> output, std::unique_ptr<MicrophoneBackend> microphones);
  ~AudioSystem() override;

  /// The current engine's audio system (created on first use); null without an engine.
  static AudioSystem* Current();

  /// Replaces the devices as settings say. Sources and mixers keep playing into the new
  /// output; recordings in progress end (the old microphone is gone).
  void Configure(const AudioSettings& settings);
  void SetDevices(std::unique_ptr<AudioOutputDevice> output, std::unique_ptr<MicrophoneBackend> microphones);

  /// Captures realDt seconds of microphone input (stand-alone use; the engine hooks call
  /// these themselves).
  void Capture(double realDt);
  /// Renders and submits the output due for realDt seconds of real time.
  void Render(double realDt);
  void Advance(double realDt) {
    Capture(realDt);
    Render(realDt);
  }

  AudioMixerEngine& Mixer() { return mixer_; }
  MicrophoneRecorder& Microphones() { return *recorder_; }
  AudioOutputDevice& Output() { return *output_; }
  /// The simulated microphone of a headless set-up, or null.
  HeadlessMicrophone* Headless();

  // EngineSystem
  void OnFrameBegin() override;
  void OnEndOfFrame() override;
  int Order() const override { return -100; }

 private:
  Engine* engine_ = nullptr;
  std::unique_ptr<AudioOutputDevice> output_;
  AudioMixerEngine mixer_;
  std::unique_ptr<MicrophoneRecorder> recorder_;
  std::vector<float> buffer_;
  double lastCaptureClock_ = 0;
  double lastRenderClock_ = 0;
};

}  // namespace engine
