#pragma once
#include <array>
#include <cstddef>

namespace engine {

/// A second-order IIR filter (the usual cookbook shapes), one state per channel.
/// Set a shape before processing; changing it keeps the state, so sweeps do not click.
class Biquad {
 public:
  static constexpr int kMaxChannels = 8;

  void LowPass(float sampleRate, float frequency, float q = 0.7071f);
  void HighPass(float sampleRate, float frequency, float q = 0.7071f);
  void BandPass(float sampleRate, float frequency, float q);
  void Peak(float sampleRate, float frequency, float q, float gainDb);
  void LowShelf(float sampleRate, float frequency, float gainDb);
  void HighShelf(float sampleRate, float frequency, float gainDb);
  void Reset();

  float Process(float x, int channel) {
    State& s = state_[static_cast<size_t>(channel)];
    const float y = b0_ * x + s.z1;
    s.z1 = b1_ * x - a1_ * y + s.z2;
    s.z2 = b2_ * x - a2_ * y;
    return y;
  }
  /// Filters interleaved frames in place.
  void ProcessInterleaved(float* data, int frames, int channels);
  /// Runs mono frames through count filters in series (the same result as one after
  /// another), a sample at a time through all of them.
  static void ProcessCascadeMono(Biquad* filters, size_t count, float* data, int frames);

 private:
  void Set(float b0, float b1, float b2, float a0, float a1, float a2);
  struct State {
    float z1 = 0, z2 = 0;
  };
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  std::array<State, kMaxChannels> state_{};
};

}  // namespace engine
