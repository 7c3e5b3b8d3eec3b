#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"

namespace engine {

AudioSource::AudioSource() : voice_(std::make_shared<AudioVoice>()) {
  // The voice lives exactly as long as this component (the mixer holds it weakly), so
  // the hook never outlives `this`. It lets a field change made between frames be heard
  // from the next block on.
  voice_->beforeRender = [this] { Sync(); };
}

AudioSource::~AudioSource() = default;

void AudioSource::Sync() {
  AudioVoice& v = *voice_;
  if (v.clip != clip) v.SetClip(clip);
  v.stream = stream;
  v.pitch = pitch;
  v.volume = volume;
  v.loop = loop;
  v.mute = mute;
  v.outputGroup = outputAudioMixerGroup;
}

void AudioSource::Register() {
  if (AudioSystem* audio = AudioSystem::Current()) {
    audio->Mixer().AddVoice(voice_);
  }
}

void AudioSource::Play() {
  Sync();
  if (!clip && !stream) return;
  Register();
  voice_->Play();
}

void AudioSource::Stop() {
  Sync();
  voice_->Stop();
}

void AudioSource::Pause() {
  Sync();
  voice_->Pause();
}

void AudioSource::UnPause() {
  Sync();
  voice_->UnPause();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  Sync();
  if (!oneShot) return;
  Register();
  voice_->PlayOneShot(std::move(oneShot), volumeScale);
}

bool AudioSource::isPlaying() {
  Sync();
  return voice_->IsPlaying();
}

float AudioSource::time() {
  Sync();
  return voice_->time();
}

void AudioSource::SetTime(float seconds) {
  Sync();
  voice_->SetTime(seconds);
}

int AudioSource::timeSamples() {
  Sync();
  return voice_->timeSamples();
}

void AudioSource::SetTimeSamples(int samples) {
  Sync();
  voice_->SetTimeSamples(samples);
}

AudioVoice& AudioSource::Voice() {
  Sync();
  return *voice_;
}

void AudioSource::OnEnable() {
  if (playOnAwake && (clip || stream)) Play();
}

void AudioSource::OnDisable() {
  if (IsDestroyRequested())
    End();
  else
    voice_->Stop();
}

void AudioSource::OnDestroy() { End(); }

void AudioSource::End() {
  if (ended_) return;
  ended_ = true;
  Sync();
  voice_->beforeRender = nullptr;  // the hook points at this component
  AudioSystem* audio = nullptr;
  if (Engine* e = Engine::Current()) audio = e->FindSystem<AudioSystem>();
  // Music and loops end with their scene; a short fade is kinder to the ear than a cut.
  // A sound that ends by itself (a one-shot, a clip played once) stops as before.
  const bool lasting = voice_->stream || (voice_->clip && voice_->loop);
  if (audio && lasting) {
    audio->Mixer().FadeOut(voice_, kEndFadeSeconds);
    return;
  }
  voice_->Stop();
  if (audio) audio->Mixer().RemoveVoice(voice_.get());
}

}  // namespace engine
