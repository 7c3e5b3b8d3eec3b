#pragma once
// Private building blocks of VoiceEffect: small effects that a voice chain strings
// together. Parameters are plain fields set by VoiceEffect::Configure; they may change
// between blocks without clearing the state.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioEffect.h"
#include "engine/audio/Biquad.h"
#include "engine/audio/DelayLine.h"
#include "engine/audio/FreeverbReverb.h"

namespace engine::voice_detail {

/// A sine and cosine by rotating a unit phasor: two multiplies a sample instead of a
/// call to sin. Renormalised every block so rounding never lets it grow or fade.
class SineOscillator {
 public:
  void Reset() {
    c_ = 1.0;
    s_ = 0.0;
  }
  void SetFrequency(double hz, double rate) {
    const double w = 2.0 * 3.14159265358979323846 * hz / rate;
    dc_ = std::cos(w);
    ds_ = std::sin(w);
  }
  double Sin() const { return s_; }
  void Advance() {
    const double c = c_ * dc_ - s_ * ds_;
    s_ = s_ * dc_ + c_ * ds_;
    c_ = c;
  }
  void Renormalise() {
    const double r = 1.0 / std::sqrt(c_ * c_ + s_ * s_);
    c_ *= r;
    s_ *= r;
  }

 private:
  double c_ = 1.0, s_ = 0.0, dc_ = 1.0, ds_ = 0.0;
};

class Gain : public AudioEffect {
 public:
  float gain = 1.0f;
  void Prepare(int, int channels, int) override { channels_ = channels; }
  void Process(float* data, int frames) override;

 private:
  int channels_ = 1;
};

/// A chain of biquads applied in order.
class Filters : public AudioEffect {
 public:
  std::vector<Biquad> filters;
  void Prepare(int sampleRate, int channels, int) override {
    rate_ = static_cast<float>(sampleRate);
    channels_ = channels;
    for (auto& f : filters) f.Reset();
  }
  float rate() const { return rate_; }
  void Process(float* data, int frames) override;

 private:
  float rate_ = 48000;
  int channels_ = 1;
};

/// Multiplies by a sine carrier and blends with the dry signal.
class RingModulator : public AudioEffect {
 public:
  float frequency = 100.0f;
  float mix = 0.7f;
  void Prepare(int sampleRate, int channels, int) override {
    rate_ = static_cast<float>(sampleRate);
    channels_ = channels;
    osc_.Reset();
  }
  void Process(float* data, int frames) override;

 private:
  float rate_ = 48000;
  int channels_ = 1;
  SineOscillator osc_;
};

/// A feedback comb: y = x + g * y[n - d], scaled back by (1 - g) so the level holds.
class Comb : public AudioEffect {
 public:
  float delaySeconds = 0.006f;
  float feedback = 0.5f;
  void Prepare(int sampleRate, int channels, int) override;
  void Process(float* data, int frames) override;
  bool IsRinging(int64_t since) const override { return since < rate_ / 2; }

 private:
  int rate_ = 48000;
  int channels_ = 1;
  std::vector<DelayLine> lines_;
};

/// Soft saturation with drive, normalised so full scale stays full scale.
class Waveshaper : public AudioEffect {
 public:
  float drive = 4.0f;
  float output = 0.7f;
  void Prepare(int, int channels, int) override { channels_ = channels; }
  void Process(float* data, int frames) override;

 private:
  int channels_ = 1;
};

/// Amplitude modulation by a slow sine.
class Tremolo : public AudioEffect {
 public:
  float frequency = 5.0f;
  float depth = 0.3f;
  void Prepare(int sampleRate, int channels, int) override {
    rate_ = static_cast<float>(sampleRate);
    channels_ = channels;
    osc_.Reset();
  }
  void Process(float* data, int frames) override;

 private:
  float rate_ = 48000;
  int channels_ = 1;
  SineOscillator osc_;
};

/// A delay modulated by a sine: vibrato with mix 1, chorus with a blend, flanger with
/// feedback.
class ModulatedDelay : public AudioEffect {
 public:
  float baseDelaySeconds = 0.012f;
  float depthSeconds = 0.003f;
  float rate = 0.8f;
  float mix = 0.5f;
  float feedback = 0.0f;
  void Prepare(int sampleRate, int channels, int) override;
  void Process(float* data, int frames) override;
  bool IsRinging(int64_t since) const override { return since < rate_ / 4; }

 private:
  int rate_ = 48000;
  int channels_ = 1;
  SineOscillator osc_;
  std::vector<DelayLine> lines_;
};

/// Feedback echo with a one-pole low-pass in the loop, so repeats get darker.
class Echo : public AudioEffect {
 public:
  float delaySeconds = 0.3f;
  float feedback = 0.45f;
  float wet = 0.6f;
  float dampingHz = 3000.0f;
  void Prepare(int sampleRate, int channels, int) override;
  void Process(float* data, int frames) override;
  bool IsRinging(int64_t since) const override;

 private:
  int rate_ = 48000;
  int channels_ = 1;
  std::vector<DelayLine> lines_;
  std::vector<float> lowpass_;
};

/// A few discrete early reflections (rock walls) before the diffuse tail.
class EarlyReflections : public AudioEffect {
 public:
  float wet = 0.4f;
  void Prepare(int sampleRate, int channels, int) override;
  void Process(float* data, int frames) override;
  bool IsRinging(int64_t since) const override { return since < rate_ / 4; }

 private:
  int rate_ = 48000;
  int channels_ = 1;
  std::vector<DelayLine> lines_;
};

class Reverb : public AudioEffect {
 public:
  FreeverbReverb reverb;
  float roomSize = 0.8f;
  float damping = 0.3f;
  void Prepare(int sampleRate, int channels, int) override {
    rate_ = sampleRate;
    reverb.Prepare(sampleRate, channels);
  }
  void Process(float* data, int frames) override {
    reverb.SetRoomSize(roomSize);
    reverb.SetDamping(damping);
    reverb.Process(data, frames);
  }
  // Long enough for the largest room to fall below hearing.
  bool IsRinging(int64_t since) const override { return since < static_cast<int64_t>(rate_) * 6; }

 private:
  int rate_ = 48000;
};

}  // namespace engine::voice_detail
