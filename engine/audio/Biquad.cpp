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
  // A channel at a time with the state in locals: the filter is one long chain of
  // dependent multiplies, and going through memory for it each sample doubles its cost.
  const float b0 = b0_, b1 = b1_, b2 = b2_, a1 = a1_, a2 = a2_;
  if (channels == 2) {
    // Stereo, the usual bus: both channels' chains in one loop, so they overlap.
    float l1 = state_[0].z1, l2 = state_[0].z2, r1 = state_[1].z1, r2 = state_[1].z2;
    for (int f = 0; f < frames; ++f) {
      float* x = data + 2 * f;
      const float inL = x[0], inR = x[1];
      const float yL = b0 * inL + l1, yR = b0 * inR + r1;
      l1 = b1 * inL - a1 * yL + l2;
      r1 = b1 * inR - a1 * yR + r2;
      l2 = b2 * inL - a2 * yL;
      r2 = b2 * inR - a2 * yR;
      x[0] = yL;
      x[1] = yR;
    }
    state_[0] = State{l1, l2};
    state_[1] = State{r1, r2};
    return;
  }
  for (int c = 0; c < channels; ++c) {
    State& s = state_[static_cast<size_t>(c)];
    float z1 = s.z1, z2 = s.z2;
    float* x = data + c;
    for (int f = 0; f < frames; ++f, x += channels) {
      const float in = *x;
      const float y = b0 * in + z1;
      z1 = b1 * in - a1 * y + z2;
      z2 = b2 * in - a2 * y;
      *x = y;
    }
    s.z1 = z1;
    s.z2 = z2;
  }
}

namespace {
template <size_t N>
void Cascade(float* data, int frames, float (*coefIn)[5], float (*zIn)[2]) {
  // Local copies with constant indices after unrolling: the compiler keeps them in
  // registers, which it cannot do through the pointers.
  float c[N][5], z[N][2];
  for (size_t k = 0; k < N; ++k) {
    for (int j = 0; j < 5; ++j) c[k][j] = coefIn[k][j];
    z[k][0] = zIn[k][0];
    z[k][1] = zIn[k][1];
  }
  for (int f = 0; f < frames; ++f) {
    float x = data[f];
#pragma GCC unroll 4
    for (size_t k = 0; k < N; ++k) {
      const float y = c[k][0] * x + z[k][0];
      z[k][0] = c[k][1] * x - c[k][3] * y + z[k][1];
      z[k][1] = c[k][2] * x - c[k][4] * y;
      x = y;
    }
    data[f] = x;
  }
  for (size_t k = 0; k < N; ++k) {
    zIn[k][0] = z[k][0];
    zIn[k][1] = z[k][1];
  }
}
}  // namespace

void Biquad::ProcessCascadeMono(Biquad* filters, size_t count, float* data, int frames) {
  // Each filter is a chain of dependent multiplies; going through all of them per sample
  // lets the next sample's first filter overlap this sample's last instead of waiting.
  constexpr size_t kMax = 4;
  if (count == 0) return;
  if (count > kMax) {
    for (size_t i = 0; i < count; ++i) filters[i].ProcessInterleaved(data, frames, 1);
    return;
  }
  float coef[kMax][5];
  float z[kMax][2];
  for (size_t k = 0; k < count; ++k) {
    const Biquad& b = filters[k];
    coef[k][0] = b.b0_, coef[k][1] = b.b1_, coef[k][2] = b.b2_, coef[k][3] = b.a1_, coef[k][4] = b.a2_;
    z[k][0] = b.state_[0].z1, z[k][1] = b.state_[0].z2;
  }
  switch (count) {
    case 1: Cascade<1>(data, frames, coef, z); break;
    case 2: Cascade<2>(data, frames, coef, z); break;
    case 3: Cascade<3>(data, frames, coef, z); break;
    default: Cascade<4>(data, frames, coef, z); break;
  }
  for (size_t k = 0; k < count; ++k) filters[k].state_[0] = State{z[k][0], z[k][1]};
}

}  // namespace engine
