#include "engine/audio/FreeverbReverb.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputGain = 0.015f;
}  // namespace

void FreeverbReverb::Prepare(int sampleRate, int channels) {
  channels_ = std::clamp(channels, 1, 8);
  state_.assign(static_cast<size_t>(channels_), Channel{});
  const double scale = sampleRate / 44100.0;
  for (int c = 0; c < channels_; ++c) {
    // Channels past the first two reuse the spread pattern, so a bus of any width works.
    const int spread = (c % 2) * kStereoSpread;
    Channel& ch = state_[static_cast<size_t>(c)];
    for (int i = 0; i < 8; ++i) {
      ch.combs[static_cast<size_t>(i)].buffer.assign(
          static_cast<size_t>(std::max(8.0, (kCombTuning[i] + spread) * scale)), 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
      ch.allpasses[static_cast<size_t>(i)].buffer.assign(
          static_cast<size_t>(std::max(4.0, (kAllpassTuning[i] + spread) * scale)), 0.0f);
    }
  }
}

void FreeverbReverb::SetRoomSize(float roomSize) {
  feedback_ = 0.7f + 0.28f * std::clamp(roomSize, 0.0f, 1.0f);
}

void FreeverbReverb::SetDamping(float damping) { damp_ = 0.4f * std::clamp(damping, 0.0f, 1.0f); }

void FreeverbReverb::Clear() {
  for (auto& ch : state_) {
    for (auto& c : ch.combs) {
      std::fill(c.buffer.begin(), c.buffer.end(), 0.0f);
      c.store = 0;
    }
    for (auto& a : ch.allpasses) std::fill(a.buffer.begin(), a.buffer.end(), 0.0f);
  }
}

void FreeverbReverb::Process(float* data, int frames) {
  if (channels_ == 0) return;
  const float wet1 = wet * (width / 2 + 0.5f);
  const float wet2 = wet * ((1 - width) / 2);
  const float damp1 = damp_, damp2 = 1 - damp_;
  float out[8];
  for (int f = 0; f < frames; ++f) {
    float* frame = data + static_cast<size_t>(f) * channels_;
    float input = 0;
    for (int c = 0; c < channels_; ++c) input += frame[c];
    input *= kInputGain * (2.0f / static_cast<float>(std::max(2, channels_)));
    for (int c = 0; c < channels_; ++c) {
      Channel& ch = state_[static_cast<size_t>(c)];
      float acc = 0;
      for (auto& comb : ch.combs) {
        float& slot = comb.buffer[comb.index];
        const float y = slot;
        comb.store = y * damp2 + comb.store * damp1;
        slot = input + comb.store * feedback_;
        if (++comb.index >= comb.buffer.size()) comb.index = 0;
        acc += y;
      }
      for (auto& ap : ch.allpasses) {
        float& slot = ap.buffer[ap.index];
        const float b = slot;
        slot = acc + b * 0.5f;
        acc = b - acc;
        if (++ap.index >= ap.buffer.size()) ap.index = 0;
      }
      out[c] = acc;
    }
    for (int c = 0; c < channels_; ++c) {
      // Cross-feed pairs of channels for width; a mono bus just takes its own tail.
      const int other = (channels_ == 1) ? c : (c ^ 1) % channels_;
      frame[c] = frame[c] * dry + out[c] * wet1 + out[other] * wet2;
    }
  }
}

}  // namespace engine
