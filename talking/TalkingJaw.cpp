/*
 * Measures a clip's loudness once, then each frame looks up the value at the playback time,
 * smooths it and turns the jaw about X by it. LateUpdate owns the cached envelope and rebuilds it
 * through Envelope when the source holds another clip. The opening outlives the voice, so the
 * mouth closes gradually before the jaw is released.
 */
#include "talking/TalkingJaw.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

std::vector<float> TalkingJaw::Envelope(const AudioClip& clip) {
  std::vector<float> out;
  const int channels = std::max(clip.channels(), 1);
  // A 48000 Hz clip gives about 960 samples per channel; the minimum of 1 keeps the loop
  // advancing.
  const int frame = std::max(1, static_cast<int>(clip.frequency() * kFrameSeconds));
  std::vector<float> data(static_cast<size_t>(frame) * channels);
  float loudest = 0;
  for (int start = 0; start < clip.samples(); start += frame) {
    int n = std::min(frame, clip.samples() - start);
    std::fill(data.begin(), data.end(), 0.0f);
    clip.GetData(std::span<float>(data.data(), static_cast<size_t>(n) * channels), start);
    double sum = 0;
    for (int i = 0; i < n * channels; ++i) sum += static_cast<double>(data[i]) * data[i];
    float rms = static_cast<float>(std::sqrt(sum / std::max(1, n * channels)));
    out.push_back(rms);
    loudest = std::max(loudest, rms);
  }
  // A practically silent clip stays unscaled, which avoids dividing by zero.
  if (loudest > 1e-6f)
    for (float& v : out) v /= loudest;
  return out;
}

void TalkingJaw::LateUpdate() {
  float target = 0;
  const bool speaking = voice && voice->isPlaying() && voice->clip;
  if (speaking) {
    if (voice->clip.get() != seen_) {
      seen_ = voice->clip.get();
      envelope_ = Envelope(*voice->clip);
    }
    size_t i = static_cast<size_t>(std::max(0.0f, voice->time()) / kFrameSeconds);
    if (i < envelope_.size()) {
      // With gate 0.12, a loudness of 0.34 gives 0.22 / 0.88 = 0.25, and the root opens the mouth
      // to 0.5.
      float level = std::clamp((envelope_[i] - gate) / (1 - gate), 0.0f, 1.0f);
      // A quiet syllable still opens the mouth visibly.
      target = std::sqrt(level);
    }
  }
  float dt = Time::deltaTime();
  float tau = target > opening_ ? attackSeconds : releaseSeconds;
  // The exponential step depends on elapsed time, not frame count: when dt equals tau, about 63%
  // of the gap closes.
  opening_ += (target - opening_) * (1 - std::exp(-dt / std::max(tau, 1e-4f)));
  if (!speaking && opening_ < 0.01f) {
    opening_ = 0;
    // Back to the animation: it poses the jaw again from the next frame.
    if (engaged_ && jaw) jaw->SetLocalRotation(Quaternion::identity());
    engaged_ = false;
    return;
  }
  engaged_ = true;
  if (jaw) jaw->SetLocalRotation(Quaternion::Euler(maxDegrees * opening_, 0, 0));
}
