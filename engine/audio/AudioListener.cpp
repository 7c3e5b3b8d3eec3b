/*
 * Forwards output, spectrum, volume and sample-rate requests to the current AudioSystem's mixer,
 * looked up afresh on each call; without a system, reads give zeros, volume 1 or 48000 Hz, and a
 * volume set is dropped.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace engine {

void AudioListener::GetOutputData(std::span<float> samples, int channel) {
  AudioSystem* audio = AudioSystem::Current();
  if (!audio) {
    std::fill(samples.begin(), samples.end(), 0.0f);
    return;
  }
  audio->Mixer().GetOutputData(samples, channel);
}

void AudioListener::GetSpectrumData(std::span<float> bands, int channel, FFTWindow window) {
  AudioSystem* audio = AudioSystem::Current();
  if (!audio) {
    std::fill(bands.begin(), bands.end(), 0.0f);
    return;
  }
  audio->Mixer().GetSpectrumData(bands, channel, window);
}

float AudioListener::volume() {
  AudioSystem* audio = AudioSystem::Current();
  return audio ? audio->Mixer().masterVolume : 1.0f;
}

void AudioListener::SetVolume(float volume) {
  if (AudioSystem* audio = AudioSystem::Current()) {
    // NaN and infinity become 1 and negatives become 0; there is no upper limit, so 1.5 stays 1.5.
    audio->Mixer().masterVolume = std::isfinite(volume) ? std::max(0.0f, volume) : 1.0f;
  }
}

int AudioListener::outputSampleRate() {
  AudioSystem* audio = AudioSystem::Current();
  return audio ? audio->Mixer().sampleRate() : 48000;
}

}  // namespace engine
