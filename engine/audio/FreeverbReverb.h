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
  void RunTank(size_t samples);

  int decimate_ = 1;            // tank samples per output frame: 1 or 1/2
  std::vector<float> frameIn_;  // the block's mono input, scaled, per output frame
  std::vector<float> input_;    // what goes into the tank (every frame, or pair means)
  std::vector<float> wetOut_;   // the tank's output, one run per channel
  std::vector<float> wetFrame_; // that output drawn back out per frame (half rate)
  std::vector<std::array<float, 2>> held_;  // per channel: the last two tank outputs
  bool pending_ = false;        // half rate: a pair is open across blocks
  float pendingSum_ = 0;
};

}  // namespace engine
