#pragma once
#include <array>
#include <cstddef>
#include <vector>

namespace engine {

/// A Schroeder–Moorer reverberator in the well-known "Freeverb" arrangement: eight damped
/// feedback combs in parallel and four allpasses in series per channel, the right
/// channel's delays spread a little longer for width. Delay lengths scale with the rate.
class FreeverbReverb {
 public:
  void Prepare(int sampleRate, int channels);
  /// 0..1: longer tails as it grows (feedback 0.7..0.98).
  void SetRoomSize(float roomSize);
  /// 0..1: how fast the highs die away.
  void SetDamping(float damping);
  float wet = 0.3f;
  float dry = 1.0f;
  /// 0..1 stereo width of the wet signal.
  float width = 1.0f;
  void Clear();
  /// Interleaved frames in place.
  void Process(float* data, int frames);

 private:
  struct Comb {
    std::vector<float> buffer;
    size_t index = 0;
    float store = 0;
  };
  struct Allpass {
    std::vector<float> buffer;
    size_t index = 0;
  };
  struct Channel {
    std::array<Comb, 8> combs;
    std::array<Allpass, 4> allpasses;
  };
  int channels_ = 0;
  float feedback_ = 0.84f;
  float damp_ = 0.2f;
  std::vector<Channel> state_;
  std::vector<float> input_;   // the block's mono input, scaled
  std::vector<float> wetOut_;  // the block's tail, one run of frames per channel
};

}  // namespace engine
