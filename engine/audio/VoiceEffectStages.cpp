/*
 * Processes blocks of interleaved samples in place, one small effect per class. Prepare sizes the
 * per-channel delay lines from the sample rate and must run before Process in the stages that use
 * them. Process reads the public parameters at the start of a block and clamps those that could
 * upset a loop or overrun a line. Delay contents, filter memory and oscillator phase carry over,
 * so consecutive blocks join as one stream.
 */
#include "engine/audio/VoiceEffectStages.h"

#include <algorithm>
#include <numbers>

namespace engine::voice_detail {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

void Gain::Process(float* data, int frames) {
  const size_t n = static_cast<size_t>(frames) * channels_;
  for (size_t i = 0; i < n; ++i) data[i] *= gain;
}

void Filters::Process(float* data, int frames) {
  if (channels_ == 1) {
    Biquad::ProcessCascadeMono(filters.data(), filters.size(), data, frames);
    return;
  }
  for (auto& f : filters) f.ProcessInterleaved(data, frames, channels_);
}

void RingModulator::Process(float* data, int frames) {
  // Changes only the rotation step, not the phase, so a new frequency between blocks does not make
  // the carrier jump.
  osc_.SetFrequency(frequency, rate_);
  for (int f = 0; f < frames; ++f) {
    const float carrier = static_cast<float>(osc_.Sin());
    osc_.Advance();
    // With mix 0.7 the factor swings between 1 and -0.4; all channels of a frame share it.
    const float k = (1.0f - mix) + mix * carrier;
    for (int c = 0; c < channels_; ++c) data[f * channels_ + c] *= k;
  }
  osc_.Renormalise();
}

void Comb::Prepare(int sampleRate, int channels, int) {
  rate_ = sampleRate;
  channels_ = channels;
  lines_.assign(static_cast<size_t>(channels), DelayLine{});
  for (auto& l : lines_) l.Resize(sampleRate / 10);
}

void Comb::Process(float* data, int frames) {
  // Bounded by the 0.1 s line made in Prepare; 0.006 s at 48000 Hz is about 288 samples.
  const int d = std::clamp(static_cast<int>(delaySeconds * rate_), 1, rate_ / 10);
  const float g = std::clamp(feedback, 0.0f, 0.95f);
  const float norm = 1.0f - g;
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels_; ++c) {
      float& x = data[f * channels_ + c];
      DelayLine& line = lines_[static_cast<size_t>(c)];
      const float y = x + g * line.Read(d);
      // The line keeps the unscaled y; applying norm here too would shrink the loop gain below g.
      line.Write(y);
      x = y * norm;
    }
  }
}

namespace {
// A rational fit of tanh (within 2 % and exactly saturating at +-1 from |x| = 3): the
// shaper only needs the soft-knee shape, and std::tanh per sample was its whole cost.
inline float SoftClip(float x) {
  // At x = 3 the fraction gives 3 * 36 / 108 = 1, so the limit joins without a step; past 3 it
  // would climb above 1.
  if (x > 3.0f) return 1.0f;
  if (x < -3.0f) return -1.0f;
  const float x2 = x * x;
  return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}
}  // namespace

void Waveshaper::Process(float* data, int frames) {
  const float d = std::max(0.1f, drive);
  // Makes an input of 1 come out at output. The floor on drive keeps this divisor away from zero.
  const float norm = output / SoftClip(d);
  const size_t n = static_cast<size_t>(frames) * channels_;
  for (size_t i = 0; i < n; ++i) data[i] = SoftClip(d * data[i]) * norm;
}

void Tremolo::Process(float* data, int frames) {
  osc_.SetFrequency(frequency, rate_);
  const float dep = std::clamp(depth, 0.0f, 1.0f);
  for (int f = 0; f < frames; ++f) {
    // Only ever attenuates: depth 0.3 moves the gain between 0.7 and 1.
    const float k = 1.0f - dep * 0.5f * (1.0f + static_cast<float>(osc_.Sin()));
    osc_.Advance();
    for (int c = 0; c < channels_; ++c) data[f * channels_ + c] *= k;
  }
  osc_.Renormalise();
}

void ModulatedDelay::Prepare(int sampleRate, int channels, int) {
  rate_ = sampleRate;
  channels_ = channels;
  lines_.assign(static_cast<size_t>(channels), DelayLine{});
  // Four samples more than the longest delay Process allows, as margin for the fractional read.
  for (auto& l : lines_) l.Resize(sampleRate / 10 + 4);
  osc_.Reset();
}

void ModulatedDelay::Process(float* data, int frames) {
  osc_.SetFrequency(rate, rate_);
  const float maxDelay = static_cast<float>(rate_) / 10.0f;
  // Feedback may be negative, but its size stays below 1 so the loop dies away.
  const float fb = std::clamp(feedback, -0.9f, 0.9f);
  for (int f = 0; f < frames; ++f) {
    const float swing = static_cast<float>(osc_.Sin());
    osc_.Advance();
    for (int c = 0; c < channels_; ++c) {
      // Channels swing in opposite phase for a wider, less static sound.
      const float delay = std::clamp(
          (baseDelaySeconds + depthSeconds * ((c % 2) ? -swing : swing)) * rate_, 1.0f, maxDelay);
      float& x = data[f * channels_ + c];
      DelayLine& line = lines_[static_cast<size_t>(c)];
      // With the default base and depth at 48000 Hz, the delay sweeps from about 432 to 720
      // samples.
      const float delayed = line.ReadFractional(delay);
      line.Write(x + fb * delayed);
      x = x * (1.0f - mix) + delayed * mix;
    }
  }
  osc_.Renormalise();
}

void Echo::Prepare(int sampleRate, int channels, int) {
  rate_ = sampleRate;
  channels_ = channels;
  lines_.assign(static_cast<size_t>(channels), DelayLine{});
  for (auto& l : lines_) l.Resize(sampleRate * 2);
  lowpass_.assign(static_cast<size_t>(channels), 0.0f);
}

void Echo::Process(float* data, int frames) {
  const int d = std::clamp(static_cast<int>(delaySeconds * rate_), 1, rate_ * 2);
  const float g = std::clamp(feedback, 0.0f, 0.9f);
  // One-pole coefficient for the cutoff: 3000 Hz at 48000 Hz gives about 0.33, and a lower cutoff
  // gives a smaller, darker value.
  const float a = 1.0f - std::exp(-static_cast<float>(kTwoPi) * dampingHz / rate_);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels_; ++c) {
      float& x = data[f * channels_ + c];
      DelayLine& line = lines_[static_cast<size_t>(c)];
      float& lp = lowpass_[static_cast<size_t>(c)];
      const float delayed = line.Read(d);
      lp += a * (delayed - lp);
      // Only the loop takes the low-passed signal. The output below uses delayed itself, so the
      // first repeat is undamped and later ones darken.
      line.Write(x + g * lp);
      x += wet * delayed;
    }
  }
}

bool Echo::IsRinging(int64_t since) const {
  // Repeats fall by the feedback each period; stop after they drop 60 dB.
  const float g = std::clamp(feedback, 0.01f, 0.9f);
  // The extra 1 covers the first repeat, which comes before any feedback loss. Feedback 0.45 gives
  // about 9.7 periods, or 2.9 s at a 0.3 s delay.
  const double repeats = std::log(0.001) / std::log(g) + 1.0;
  return since < static_cast<int64_t>(repeats * delaySeconds * rate_);
}

void EarlyReflections::Prepare(int sampleRate, int channels, int) {
  rate_ = sampleRate;
  channels_ = channels;
  lines_.assign(static_cast<size_t>(channels), DelayLine{});
  // A quarter second, enough for the longest tap of 0.181 s.
  for (auto& l : lines_) l.Resize(sampleRate / 4);
}

void EarlyReflections::Process(float* data, int frames) {
  // Times and gains of the first bounces off near walls; the two channels hear them in
  // a slightly different order.
  static constexpr float kTimes[2][4] = {{0.043f, 0.071f, 0.113f, 0.167f},
                                         {0.051f, 0.083f, 0.127f, 0.181f}};
  static constexpr float kGains[4] = {0.55f, 0.42f, 0.31f, 0.22f};
  int taps[2][4];
  for (int s = 0; s < 2; ++s) {
    for (int k = 0; k < 4; ++k) taps[s][k] = std::max(1, static_cast<int>(kTimes[s][k] * rate_));
  }
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels_; ++c) {
      float& x = data[f * channels_ + c];
      DelayLine& line = lines_[static_cast<size_t>(c)];
      // Stores the dry input before wet is added, so each bounce is heard once and nothing
      // recirculates.
      line.Write(x);
      float sum = 0;
      // Channels past the second reuse the two tap sets by parity.
      for (int k = 0; k < 4; ++k) sum += kGains[k] * line.Read(taps[c % 2][k]);
      x += wet * sum;
    }
  }
}

}  // namespace engine::voice_detail
