#pragma once
// Signal helpers for the audio tests: test tones and the measurements the expectations
// are stated in (dominant frequency, level, autocorrelation).
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SpectrumAnalyzer.h"

namespace audiotest {

inline std::vector<float> Sine(float hz, float seconds, int rate, float amplitude = 0.5f) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
  }
  return out;
}

inline std::shared_ptr<engine::AudioClip> ClipOf(const std::vector<float>& mono, int rate,
                                                 const char* name = "test") {
  auto clip = engine::AudioClip::Create(name, static_cast<int>(mono.size()), 1, rate);
  clip->SetData(mono, 0);
  return clip;
}

inline float Rms(std::span<const float> x) {
  if (x.empty()) return 0.0f;
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(x.size())));
}

inline float Peak(std::span<const float> x) {
  float p = 0;
  for (float v : x) p = std::max(p, std::fabs(v));
  return p;
}

/// Frequency of the strongest spectral peak of the 16384 samples from `start`, refined
/// by a parabola through the log magnitudes of the peak bin and its neighbours.
inline float DominantFrequency(std::span<const float> x, size_t start, int rate) {
  constexpr size_t kBands = 8192;
  std::vector<float> window(2 * kBands, 0.0f);
  for (size_t i = 0; i < window.size() && start + i < x.size(); ++i) window[i] = x[start + i];
  std::vector<float> bands(kBands);
  engine::SpectrumAnalyzer analyzer;
  analyzer.Compute(window, engine::FFTWindow::Hanning, bands);
  size_t best = 1;
  for (size_t k = 2; k + 1 < kBands; ++k) {
    if (bands[k] > bands[best]) best = k;
  }
  const double a = std::log(bands[best - 1] + 1e-12), b = std::log(bands[best] + 1e-12),
               c = std::log(bands[best + 1] + 1e-12);
  const double offset = 0.5 * (a - c) / (a - 2 * b + c);
  return static_cast<float>((static_cast<double>(best) + offset) * rate / (2.0 * kBands));
}

/// Lag in [minLag, maxLag] where the normalised autocorrelation of x peaks, and the value.
/// The sums visit every `stride`-th sample (every lag is still tried) to stay quick.
inline std::pair<int, float> AutocorrelationPeak(std::span<const float> x, int minLag, int maxLag,
                                                 size_t stride = 8) {
  double energy = 0;
  for (size_t i = 0; i < x.size(); i += stride) energy += static_cast<double>(x[i]) * x[i];
  int bestLag = minLag;
  double best = -1e30;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double s = 0;
    for (size_t i = static_cast<size_t>(lag); i < x.size(); i += stride) s += static_cast<double>(x[i]) * x[i - lag];
    if (s > best) {
      best = s;
      bestLag = lag;
    }
  }
  return {bestLag, static_cast<float>(best / std::max(energy, 1e-12))};
}

}  // namespace audiotest
