#include "engine/audio/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
float Omega(float rate, float f) {
  // Keep the corner below Nyquist so low-rate buses (a 10 kHz voice) stay stable.
  return 2.0f * std::numbers::pi_v<float> * std::clamp(f, 1.0f, rate * 0.45f) / rate;
}
}  // namespace

void Biquad::Set(float b0, float b1, float b2, float a0, float a1, float a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

void Biquad::LowPass(float rate, float f, float q) {
  const float w = Omega(rate, f), c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::HighPass(float rate, float f, float q) {
  const float w = Omega(rate, f), c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(float rate, float f, float q) {
  // Constant 0 dB peak gain.
  const float w = Omega(rate, f), c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::Peak(float rate, float f, float q, float gainDb) {
  const float A = std::pow(10.0f, gainDb / 40.0f);
  const float w = Omega(rate, f), c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

void Biquad::LowShelf(float rate, float f, float gainDb) {
  const float A = std::pow(10.0f, gainDb / 40.0f);
  const float w = Omega(rate, f), c = std::cos(w), s = std::sin(w);
  const float alpha = s / 2 * std::sqrt(2.0f), sa = 2 * std::sqrt(A) * alpha / std::sqrt(2.0f);
  Set(A * ((A + 1) - (A - 1) * c + sa), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - sa),
      (A + 1) + (A - 1) * c + sa, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - sa);
}

void Biquad::HighShelf(float rate, float f, float gainDb) {
  const float A = std::pow(10.0f, gainDb / 40.0f);
  const float w = Omega(rate, f), c = std::cos(w), s = std::sin(w);
  const float alpha = s / 2 * std::sqrt(2.0f), sa = 2 * std::sqrt(A) * alpha / std::sqrt(2.0f);
  Set(A * ((A + 1) + (A - 1) * c + sa), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - sa),
      (A + 1) - (A - 1) * c + sa, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - sa);
}

void Biquad::Reset() { state_.fill(State{}); }

void Biquad::ProcessInterleaved(float* data, int frames, int channels) {
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      float& x = data[f * channels + c];
      x = Process(x, c);
    }
  }
}

}  // namespace engine
