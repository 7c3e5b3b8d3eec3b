#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioLog.h"
#include "engine/audio/HeadlessMicrophone.h"
#include "engine/audio/NullAudioOutputDevice.h"
#include "engine/audio/SdlAudioOutputDevice.h"
#include "engine/audio/SdlMicrophone.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioOutputDevice> output,
                         std::unique_ptr<MicrophoneBackend> microphones)
    : output_(output ? std::move(output) : std::make_unique<NullAudioOutputDevice>()),
      mixer_(output_->SampleRate(), output_->Channels()),
      recorder_(std::move(microphones)) {}

AudioSystem::~AudioSystem() = default;

std::unique_ptr<AudioSystem> AudioSystem::CreateHeadless(const AudioSettings& settings) {
  auto output = std::make_unique<NullAudioOutputDevice>(settings.sampleRate, settings.channels,
                                                        settings.outputWav);
  std::unique_ptr<MicrophoneBackend> mic;
  if (settings.microphone) {
    auto headless = std::make_unique<HeadlessMicrophone>();
    if (!settings.microphoneWav.empty()) headless->FeedWav(settings.microphoneWav, 0.0);
    mic = std::move(headless);
  } else {
    mic = std::make_unique<NoMicrophoneBackend>();
  }
  return std::make_unique<AudioSystem>(std::move(output), std::move(mic));
}

std::unique_ptr<AudioSystem> AudioSystem::CreateDesktop(const AudioSettings& settings) {
  std::unique_ptr<AudioOutputDevice> output =
      SdlAudioOutputDevice::Open(settings.sampleRate, settings.channels, settings.latencySeconds);
  if (!output) {
    audio_detail::LogWarning("playing without sound");
    output = std::make_unique<NullAudioOutputDevice>(settings.sampleRate, settings.channels);
  }
  return std::make_unique<AudioSystem>(std::move(output), std::make_unique<SdlMicrophone>());
}

HeadlessMicrophone* AudioSystem::Headless() {
  return dynamic_cast<HeadlessMicrophone*>(&recorder_.Backend());
}

void AudioSystem::Advance(double realDt) {
  recorder_.Update(realDt);
  // A long stall (a debugger, a slow load) must not make one frame render minutes.
  const int maxFrames = output_->SampleRate();
  const int frames = std::min(output_->FramesToRender(realDt), maxFrames);
  if (frames <= 0) return;
  buffer_.resize(static_cast<size_t>(frames) * static_cast<size_t>(mixer_.channels()));
  mixer_.Render(buffer_.data(), frames);
  output_->Submit(buffer_.data(), frames);
}

}  // namespace engine
