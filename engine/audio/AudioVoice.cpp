/*
 * Mixes one voice by adding its sound to a buffer that may already hold others. Render turns pitch
 * and volume into a step in clip frames and a gain, then renders the main clip or stream, and
 * after it the one-shots. RenderClip moves a position by that step for each output frame and
 * interpolates between clip frames, with a faster loop for mono clips away from their ends. Play,
 * Pause, SetTime and the like only change flags, lists and positions, which the next Render acts
 * on.
 */
#include "engine/audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioStream.h"

namespace engine {

void AudioVoice::Play() {
  // A stopped voice keeps its position here, which is what lets SetTime choose the start before
  // Play.
  if (playing_ || paused_) position_ = 0;
  playing_ = clip != nullptr || stream != nullptr;
  paused_ = false;
}

void AudioVoice::SetClip(std::shared_ptr<AudioClip> newClip) {
  if (newClip == clip) return;
  clip = std::move(newClip);
  playing_ = false;
  position_ = 0;
  // The pause flag is shared with the one-shots, so clearing it while some remain would set paused
  // ones going again.
  if (oneShots_.empty()) paused_ = false;
}

void AudioVoice::Stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
  oneShots_.clear();
}

void AudioVoice::Pause() {
  // playing_ stays set during a pause, so UnPause has just one flag to clear. An idle voice cannot
  // be paused.
  if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioVoice::UnPause() { paused_ = false; }

void AudioVoice::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot) return;
  // A chatty caller cannot grow this without bound; the oldest shot makes room.
  constexpr size_t kMaxOneShots = 32;
  // Shots are appended at the back, so the front one is the oldest.
  if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
  oneShots_.push_back(OneShot{std::move(oneShot), 0.0, volumeScale});
  // The flag covers the whole voice, so a clip that was paused resumes along with the new shot.
  paused_ = false;
}

bool AudioVoice::IsPlaying() const {
  // clip and stream are public and may be cleared directly, so playing_ alone is not enough until
  // the next Render corrects it.
  return !paused_ && ((playing_ && (clip || stream)) || !oneShots_.empty());
}

float AudioVoice::time() const {
  if (!clip) return 0.0f;
  return static_cast<float>(position_ / clip->frequency());
}

void AudioVoice::SetTime(float seconds) {
  if (!clip) return;
  SetTimeSamples(static_cast<int>(std::floor(std::max(0.0f, seconds) * clip->frequency())));
}

int AudioVoice::timeSamples() const { return static_cast<int>(position_); }

void AudioVoice::SetTimeSamples(int samples) {
  if (!clip) return;
  // The last valid frame is the upper limit: 5000 in a clip of 1000 frames becomes 999, and an
  // empty clip gives 0.
  position_ = std::clamp(samples, 0, std::max(0, clip->samples() - 1));
}

namespace {

// Reads frame i of channel c, treating the clip as looping or as silence outside it.
inline float Fetch(const float* data, int64_t n, int channels, int c, int64_t i, bool looping) {
  if (i < 0 || i >= n) {
    if (!looping) return 0.0f;
    i %= n;
    // The remainder keeps the sign of i in C++: with n = 1000, frame -1 stays -1 and needs this
    // step to become 999.
    if (i < 0) i += n;
  }
  return data[i * channels + c];
}

// Four-point cubic (Catmull-Rom) interpolation: cheap, and keeps the band much cleaner
// than linear interpolation when a 10 kHz voice is played at 48 kHz.
inline float Cubic(float y0, float y1, float y2, float y3, float t) {
  // The same curve in the form with the fewest operations (it runs once per voice and
  // output frame).
  const float c1 = 0.5f * (y2 - y0);
  // Computed before c2, which uses it. The curve passes through y1 at t = 0 and y2 at t = 1; for
  // points 0, 0, 1, 0 at t = 0.5 it gives 0.5625.
  const float c3 = 1.5f * (y1 - y2) + 0.5f * (y3 - y0);
  const float c2 = y0 - y1 + c1 - c3;
  return ((c3 * t + c2) * t + c1) * t + y1;
}

// The inner loop for a mono clip while the read stays clear of both ends: no wrap, no
// edge checks, one interpolation fed to every output channel. Returns frames rendered.
template <int kOut>
int RenderMonoInterior(const float* data, int64_t n, double& position, double step, float gain,
                       float* out, int frames, int outChannels) {
  const double limit = static_cast<double>(n - 2);  // i + 2 < n
  // The four points are i - 1 to i + 2, so a position below 1 or from n - 2 on would read outside
  // the clip; the caller's checked path handles those.
  if (position < 1.0 || position >= limit) return 0;
  int run = static_cast<int>((limit - position) / step);
  // With n = 1000, position 990 and step 2, (998 - 990) / 2 = 4 becomes 3 frames, read at 990, 992
  // and 994.
  run = std::clamp(run - 1, 0, frames);  // one frame of slack against rounding
  double pos = position;
  const int channels = kOut > 0 ? kOut : outChannels;
  for (int f = 0; f < run; ++f) {
    const int64_t i = static_cast<int64_t>(pos);
    const float t = static_cast<float>(pos - static_cast<double>(i));
    const float* p = data + (i - 1);
    const float v = Cubic(p[0], p[1], p[2], p[3], t) * gain;
    float* o = out + static_cast<size_t>(f) * channels;
    for (int c = 0; c < channels; ++c) o[c] += v;
    pos += step;
  }
  position = pos;
  return run;
}

}  // namespace

// position belongs to the caller, either the voice's own or a one-shot's, and is advanced in
// place.
bool AudioVoice::RenderClip(const AudioClip& clip, double& position, bool looping, float gain,
                            double step, float* out, int frames, int outChannels) {
  const float* data = clip.Data();
  const int64_t n = clip.samples();
  const int ch = clip.channels();
  const double end = static_cast<double>(n);
  for (int f = 0; f < frames; ++f) {
    // Tried again on each pass, so after a loop wraps, the fast path takes over once the position
    // is clear of the start. What it leaves is done below, one checked frame at a time.
    if (ch == 1 && gain != 0.0f) {
      float* o = out + static_cast<size_t>(f) * outChannels;
      int done = 0;
      if (outChannels == 2) {
        done = RenderMonoInterior<2>(data, n, position, step, gain, o, frames - f, outChannels);
      } else if (outChannels == 1) {
        done = RenderMonoInterior<1>(data, n, position, step, gain, o, frames - f, outChannels);
      } else {
        done = RenderMonoInterior<0>(data, n, position, step, gain, o, frames - f, outChannels);
      }
      f += done;
      if (f >= frames) break;
    }
    if (position >= end) {
      if (!looping) return false;
      // fmod keeps the fraction and copes with a step longer than the clip: 1003.5 in 1000 frames
      // becomes 3.5.
      position = std::fmod(position, end);
    }
    // At zero gain only the mixing is skipped; the position still advances, which keeps muted
    // voices in time.
    if (gain != 0.0f) {
      const int64_t i = static_cast<int64_t>(position);
      const float t = static_cast<float>(position - static_cast<double>(i));
      const bool inside = i >= 1 && i + 2 < n;
      float* o = out + static_cast<size_t>(f) * outChannels;
      if (ch == 1) {
        // Mono (every voice and most effects): interpolate once, feed every channel.
        float s;
        if (inside) {
          const float* p = data + (i - 1);
          s = Cubic(p[0], p[1], p[2], p[3], t);
        } else {
          s = Cubic(Fetch(data, n, 1, 0, i - 1, looping), Fetch(data, n, 1, 0, i, looping),
                    Fetch(data, n, 1, 0, i + 1, looping), Fetch(data, n, 1, 0, i + 2, looping), t);
        }
        s *= gain;
        for (int oc = 0; oc < outChannels; ++oc) o[oc] += s;
      } else {
        for (int oc = 0; oc < outChannels; ++oc) {
          // Extra clip channels beyond the output are dropped; a narrower clip repeats its last.
          const int c = std::min(oc, ch - 1);
          float s;
          if (inside) {
            const float* p = data + (i - 1) * ch + c;
            // Samples are interleaved, so neighbouring frames of one channel lie ch floats apart.
            s = Cubic(p[0], p[ch], p[2 * ch], p[3 * ch], t);
          } else {
            s = Cubic(Fetch(data, n, ch, c, i - 1, looping), Fetch(data, n, ch, c, i, looping),
                      Fetch(data, n, ch, c, i + 1, looping), Fetch(data, n, ch, c, i + 2, looping), t);
          }
          o[oc] += s * gain;
        }
      }
    }
    position += step;
  }
  // Checked again after the last frame, so a clip that ends exactly with the block is reported now
  // and not one block later.
  if (position >= end) {
    if (!looping) return false;
    position = std::fmod(position, end);
  }
  return true;
}

void AudioVoice::RenderStream(float* out, int frames, int outRate, int outChannels, float gain) {
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(outChannels);
  if (streamBlock_.size() < n) streamBlock_.resize(n);
  stream->Read(streamBlock_.data(), frames, outRate, outChannels);
  // The first block has no earlier gain to glide from and starts at its own.
  const float from = streamGain_ < 0 ? gain : streamGain_;
  const float slope = (gain - from) / static_cast<float>(frames);
  for (int f = 0; f < frames; ++f) {
    // f + 1 makes the last frame land on the new gain: from 1 to 0.5 over 4 frames gives 0.875,
    // 0.75, 0.625 and 0.5.
    const float g = from + slope * static_cast<float>(f + 1);
    float* o = out + static_cast<size_t>(f) * outChannels;
    const float* s = streamBlock_.data() + static_cast<size_t>(f) * outChannels;
    for (int c = 0; c < outChannels; ++c) o[c] += s[c] * g;
  }
  streamGain_ = gain;
}

void AudioVoice::Render(float* out, int frames, int outRate, int outChannels) {
  if (paused_ || frames <= 0) return;
  // A NaN or infinite pitch would spoil the position for good, so it counts as 1.
  const float p = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.0f, 3.0f);
  const float baseGain = mute ? 0.0f : std::max(0.0f, volume);
  if (playing_ && clip) {
    // Clip frames per output frame: a 10000 Hz clip at pitch 1 into 48000 Hz steps about 0.208.
    const double step = static_cast<double>(clip->frequency()) * p / outRate;
    if (!RenderClip(*clip, position_, loop, baseGain, step, out, frames, outChannels)) {
      // Rewound at the end, so the next Play starts from the top.
      playing_ = false;
      position_ = 0;
    }
  } else if (playing_ && stream) {
    RenderStream(out, frames, outRate, outChannels, baseGain);
  } else if (playing_) {
    // Both sources were removed while playing, so the voice stops here.
    playing_ = false;
  }
  // k advances only when nothing is erased, since erasing moves the next shot into slot k.
  for (size_t k = 0; k < oneShots_.size();) {
    OneShot& s = oneShots_[k];
    const double step = static_cast<double>(s.clip->frequency()) * p / outRate;
    if (!RenderClip(*s.clip, s.position, false, baseGain * s.volumeScale, step, out, frames,
                    outChannels)) {
      oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(k));
    } else {
      ++k;
    }
  }
}

}  // namespace engine
