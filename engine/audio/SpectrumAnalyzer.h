#pragma once
#include <memory>
#include <span>

#include "engine/audio/FFTWindow.h"

namespace engine {

/// Magnitude spectrum of a block of samples (kissfft inside).
///
/// For N bands the transform takes the last 2N samples; band k covers the frequencies
/// around k * rate / (2N). Magnitudes are scaled so that a sine of amplitude A centred on
/// a band reads A in that band, with either window.
class SpectrumAnalyzer {
 public:
  SpectrumAnalyzer();
  ~SpectrumAnalyzer();
  SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
  SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

  /// samples.size() must be 2 * bands.size(), bands.size() a power of two in [16, 8192].
  /// Returns false (bands zeroed) otherwise.
  bool Compute(std::span<const float> samples, FFTWindow window, std::span<float> bands);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
