/*
 * Turns the engine's real time into audio: a render pass asks the output device how many frames
 * are due, mixes them into one shared buffer, submits it and lets a simulated microphone hear the
 * same samples. Capture and rendering keep separate clocks, since one runs at the start of a frame
 * and the other at its end. MakeDevices picks an output and microphone pair, and SetDevices
 * installs it for both Configure and the engine constructor. The output is never null, and the
 * mixer's format has to follow it.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioLog.h"
#include "engine/audio/HeadlessMicrophone.h"
#include "engine/audio/NullAudioOutputDevice.h"
#include "engine/audio/SdlAudioOutputDevice.h"
#include "engine/audio/SdlMicrophone.h"

namespace engine {

namespace {

struct DeviceSet {
  std::unique_ptr<AudioOutputDevice> output;
  std::unique_ptr<MicrophoneBackend> microphones;
};

DeviceSet MakeDevices(const AudioSettings& settings, bool headlessBackend) {
  DeviceSet d;
  const bool headless = settings.devices == AudioSettings::Devices::Headless ||
                        (settings.devices == AudioSettings::Devices::Auto && headlessBackend);
  if (headless) {
    d.output = std::make_unique<NullAudioOutputDevice>(settings.sampleRate, settings.channels,
                                                       settings.outputWav);
    if (settings.microphone) {
      d.microphones = std::make_unique<HeadlessMicrophone>();
    } else {
      d.microphones = std::make_unique<NoMicrophoneBackend>();
    }
    return d;
  }
  d.output = SdlAudioOutputDevice::Open(settings.sampleRate, settings.channels, settings.latencySeconds);
  // When SDL opens no output, the null device takes its place, so rendering still has somewhere to
  // submit to; the microphone stays the SDL one.
  if (!d.output) {
    audio_detail::LogWarning("playing without sound");
    d.output = std::make_unique<NullAudioOutputDevice>(settings.sampleRate, settings.channels,
                                                       settings.outputWav);
  }
  d.microphones = std::make_unique<SdlMicrophone>();
  return d;
}

}  // namespace

// The null device comes first because mixer_ reads its format from output_, which works only while
// output_ is declared before mixer_ in the class. The chosen devices follow in the body.
AudioSystem::AudioSystem(Engine& engine)
    : engine_(&engine),
      output_(std::make_unique<NullAudioOutputDevice>()),
      mixer_(output_->SampleRate(), output_->Channels()),
      recorder_(std::make_unique<MicrophoneRecorder>(nullptr)) {
  DeviceSet d = MakeDevices(AudioSettings{}, engine.backend().IsHeadless());
  SetDevices(std::move(d.output), std::move(d.microphones));
  // Made in the middle of a frame (a source woke up): that frame's audio still counts.
  const TimeState& t = engine.time();
  // Created at 5.00 s in a frame of 0.02 s, the clock starts at 4.98 s, so the first Render covers
  // that whole frame.
  lastRenderClock_ = std::max(0.0, t.realtimeSinceStartup - t.unscaledDeltaTime);
}

AudioSystem::AudioSystem(std::unique_ptr<AudioOutputDevice> output,
                         std::unique_ptr<MicrophoneBackend> microphones)
    : output_(output ? std::move(output) : std::make_unique<NullAudioOutputDevice>()),
      mixer_(output_->SampleRate(), output_->Channels()),
      recorder_(std::make_unique<MicrophoneRecorder>(std::move(microphones))) {}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Current() {
  Engine* e = Engine::Current();
  return e ? &e->System<AudioSystem>() : nullptr;
}

void AudioSystem::Configure(const AudioSettings& settings) {
  // A stand-alone system has no backend to ask, so Auto gives it headless devices.
  const bool headlessBackend = engine_ ? engine_->backend().IsHeadless() : true;
  DeviceSet d = MakeDevices(settings, headlessBackend);
  // Taken before the move: ownership goes to the recorder but the object stays where it is, so the
  // pointer still works below. Feeding has to wait until SetDevices has brought the microphone's
  // clock up to date.
  auto* headless = dynamic_cast<HeadlessMicrophone*>(d.microphones.get());
  SetDevices(std::move(d.output), std::move(d.microphones));
  if (headless && !settings.microphoneWav.empty()) {
    if (!headless->FeedWav(settings.microphoneWav, settings.microphoneStartSeconds)) {
      audio_detail::LogError("the microphone stays silent: cannot read " + settings.microphoneWav);
    }
  }
}

void AudioSystem::SetDevices(std::unique_ptr<AudioOutputDevice> output,
                             std::unique_ptr<MicrophoneBackend> microphones) {
  output_ = output ? std::move(output) : std::make_unique<NullAudioOutputDevice>();
  // The new device may differ in rate or channel count. lastRenderClock_ is left alone, so the
  // next Render also covers the time since the old device's last one.
  mixer_.SetFormat(output_->SampleRate(), output_->Channels());
  recorder_ = std::make_unique<MicrophoneRecorder>(std::move(microphones));
  // The simulated microphone's clock is the engine's real time, so a sound fed "at 2 s"
  // is heard 2 s after the start however late the devices were set up.
  if (engine_) {
    const double now = engine_->time().realtimeSinceStartup;
    if (HeadlessMicrophone* h = Headless()) h->Advance(now - h->Now());
    lastCaptureClock_ = now;
  } else {
    lastCaptureClock_ = 0;
  }
}

HeadlessMicrophone* AudioSystem::Headless() {
  return dynamic_cast<HeadlessMicrophone*>(&recorder_->Backend());
}

void AudioSystem::Capture(double realDt) { recorder_->Update(std::max(0.0, realDt)); }

void AudioSystem::Render(double realDt) {
  // A long stall (a debugger, a slow load) must not make one frame render minutes.
  const int maxFrames = output_->SampleRate();
  // The cap is one second of audio: at 48000 Hz a 5 s stall gives at most 48000 frames.
  const int frames = std::min(output_->FramesToRender(realDt), maxFrames);
  if (frames <= 0) return;
  buffer_.resize(static_cast<size_t>(frames) * static_cast<size_t>(mixer_.channels()));
  mixer_.Render(buffer_.data(), frames);
  output_->Submit(buffer_.data(), frames);
  // A simulated room may hear the speaker.
  if (HeadlessMicrophone* mic = Headless()) mic->Played(buffer_.data(), frames, mixer_.channels(), output_->SampleRate());
}

void AudioSystem::OnFrameBegin() {
  // The frame hooks read engine_ without a check; a stand-alone system is driven through Advance
  // instead.
  const double now = engine_->time().realtimeSinceStartup;
  Capture(now - lastCaptureClock_);
  lastCaptureClock_ = now;
}

void AudioSystem::OnEndOfFrame() {
  const double now = engine_->time().realtimeSinceStartup;
  Render(now - lastRenderClock_);
  lastRenderClock_ = now;
}

}  // namespace engine
