/*
 * Windows a block of samples, runs a real FFT over it and writes scaled magnitudes into the bands.
 * The kissfft plan and its buffers live in Impl and are kept between calls, so only a change of
 * size allocates. They are also scratch space for Compute, so two threads must not use one
 * analyzer at the same time.
 */
#include "engine/audio/SpectrumAnalyzer.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {

struct SpectrumAnalyzer::Impl {
  int size = 0;
  kiss_fftr_cfg cfg = nullptr;
  std::vector<float> input;
  std::vector<kiss_fft_cpx> output;
  ~Impl() {
    if (cfg) kiss_fftr_free(cfg);
  }
};

SpectrumAnalyzer::SpectrumAnalyzer() : impl_(std::make_unique<Impl>()) {}
SpectrumAnalyzer::~SpectrumAnalyzer() = default;

bool SpectrumAnalyzer::Compute(std::span<const float> samples, FFTWindow window,
                               std::span<float> bands) {
  std::fill(bands.begin(), bands.end(), 0.0f);
  const size_t n = bands.size();
  // n & (n - 1) is zero only for a power of two: 512 & 511 is 0, while 600 & 599 is not.
  if (n < 16 || n > 8192 || (n & (n - 1)) != 0 || samples.size() != 2 * n) return false;
  const int size = static_cast<int>(2 * n);
  Impl& im = *impl_;
  if (im.size != size) {
    if (im.cfg) kiss_fftr_free(im.cfg);
    im.cfg = kiss_fftr_alloc(size, 0, nullptr, nullptr);
    if (!im.cfg) {
      // Size 0 matches no valid request, so the next call tries to allocate again.
      im.size = 0;
      return false;
    }
    im.size = size;
    im.input.resize(static_cast<size_t>(size));
    // A real transform of 1024 samples has 513 bins; the last, at half the sample rate, has no
    // band and is not copied out.
    im.output.resize(static_cast<size_t>(size / 2 + 1));
  }
  double windowSum = 0;
  for (int i = 0; i < size; ++i) {
    float w = 1.0f;
    if (window == FFTWindow::Hanning) {
      w = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                                 static_cast<float>(size - 1));
    }
    // Summing the weights lets the scale make up for what the window takes away. Without a window
    // 1024 samples sum to 1024, giving a scale of 2/1024.
    windowSum += w;
    im.input[static_cast<size_t>(i)] = samples[static_cast<size_t>(i)] * w;
  }
  kiss_fftr(im.cfg, im.input.data(), im.output.data());
  // A sine of amplitude A yields |X| = A * sum(w) / 2 at its bin.
  const float scale = static_cast<float>(2.0 / windowSum);
  for (size_t k = 0; k < n; ++k) {
    bands[k] = std::hypot(im.output[k].r, im.output[k].i) * scale;
  }
  return true;
}

}  // namespace engine
