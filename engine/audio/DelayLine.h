#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

namespace engine {

/// A mono circular delay with fractional reads, for echoes, combs and chorus.
class DelayLine {
 public:
  /// Holds up to maxDelay samples of history; clears it.
  void Resize(int maxDelay) {
    size_t n = 1;
    while (n < static_cast<size_t>(maxDelay) + 2) n <<= 1;
    buffer_.assign(n, 0.0f);
    mask_ = n - 1;
    write_ = 0;
  }
  void Clear() { std::fill(buffer_.begin(), buffer_.end(), 0.0f); }
  void Write(float x) {
    buffer_[write_] = x;
    write_ = (write_ + 1) & mask_;
  }
  /// The sample written `delay` samples ago (1 = the last one written).
  float Read(int delay) const { return buffer_[(write_ - static_cast<size_t>(delay)) & mask_]; }
  /// Linear interpolation between whole delays; delay >= 1.
  float ReadFractional(float delay) const {
    const int d = static_cast<int>(delay);
    const float t = delay - static_cast<float>(d);
    const float a = Read(d), b = Read(d + 1);
    return a + (b - a) * t;
  }

 private:
  std::vector<float> buffer_{0.0f, 0.0f};
  size_t mask_ = 1;
  size_t write_ = 0;
};

}  // namespace engine
