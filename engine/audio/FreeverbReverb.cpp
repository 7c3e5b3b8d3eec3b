#include "engine/audio/FreeverbReverb.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputGain = 0.015f;

// One comb's state copied into locals for a block, so it lives in registers.
struct CombLane {
  float* buffer;
  size_t size;
  size_t index;
  float store;
  inline float Step(float in, float damp1, float damp2, float feedback) {
    const float y = buffer[index];
    store = y * damp2 + store * damp1;
    buffer[index] = in + store * feedback;
    if (++index >= size) index = 0;
    return y;
  }
};
}  // namespace

void FreeverbReverb::Prepare(int sampleRate, int channels) {
  channels_ = std::clamp(channels, 1, 8);
  state_.assign(static_cast<size_t>(channels_), Channel{});
  // A reverb tail is dark and dense: at the usual output rates the tank runs at half the
  // rate, which halves its cost and is not heard.
  decimate_ = sampleRate >= 44100 ? 2 : 1;
  held_.assign(static_cast<size_t>(channels_), {0.0f, 0.0f});
  pending_ = false;
  pendingSum_ = 0;
  const double scale = sampleRate / static_cast<double>(decimate_) / 44100.0;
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
  for (auto& h : held_) h = {0.0f, 0.0f};
  pending_ = false;
}

void FreeverbReverb::RunTank(size_t n) {
  if (wetOut_.size() < n * static_cast<size_t>(channels_)) wetOut_.resize(n * static_cast<size_t>(channels_));
  const float damp1 = damp_, damp2 = 1 - damp_, fb = feedback_;
  // One delay at a time over the whole block: its state stays in registers.
  for (int c = 0; c < channels_; ++c) {
    Channel& ch = state_[static_cast<size_t>(c)];
    float* wet = wetOut_.data() + n * static_cast<size_t>(c);
    std::fill_n(wet, n, 0.0f);
    // Four combs per pass: each comb's damping filter is a chain of dependent multiplies,
    // and running four chains side by side lets them overlap instead of waiting.
    for (size_t base = 0; base + 4 <= ch.combs.size(); base += 4) {
      Comb& c0 = ch.combs[base];
      Comb& c1 = ch.combs[base + 1];
      Comb& c2 = ch.combs[base + 2];
      Comb& c3 = ch.combs[base + 3];
      CombLane l0{c0.buffer.data(), c0.buffer.size(), c0.index, c0.store};
      CombLane l1{c1.buffer.data(), c1.buffer.size(), c1.index, c1.store};
      CombLane l2{c2.buffer.data(), c2.buffer.size(), c2.index, c2.store};
      CombLane l3{c3.buffer.data(), c3.buffer.size(), c3.index, c3.store};
      for (size_t f = 0; f < n; ++f) {
        const float in = input_[f];
        wet[f] += l0.Step(in, damp1, damp2, fb) + l1.Step(in, damp1, damp2, fb) +
                  l2.Step(in, damp1, damp2, fb) + l3.Step(in, damp1, damp2, fb);
      }
      c0.index = l0.index, c0.store = l0.store;
      c1.index = l1.index, c1.store = l1.store;
      c2.index = l2.index, c2.store = l2.store;
      c3.index = l3.index, c3.store = l3.store;
    }
    for (auto& ap : ch.allpasses) {
      float* buf = ap.buffer.data();
      const size_t size = ap.buffer.size();
      size_t index = ap.index;
      for (size_t f = 0; f < n; ++f) {
        const float b = buf[index];
        const float x = wet[f];
        buf[index] = x + b * 0.5f;
        wet[f] = b - x;
        if (++index >= size) index = 0;
      }
      ap.index = index;
    }
  }
}

void FreeverbReverb::Process(float* data, int frames) {
  if (channels_ == 0 || frames <= 0) return;
  const size_t n = static_cast<size_t>(frames);
  if (frameIn_.size() < n) frameIn_.resize(n);
  // A tiny offset keeps the feedback loops out of denormal numbers as a tail dies away,
  // which would otherwise make the last second of every tail many times dearer.
  constexpr float kAntiDenormal = 1e-18f;
  const float gain = kInputGain * (2.0f / static_cast<float>(std::max(2, channels_)));
  for (size_t f = 0; f < n; ++f) {
    float sum = 0;
    for (int c = 0; c < channels_; ++c) sum += data[f * channels_ + c];
    frameIn_[f] = sum * gain + kAntiDenormal;
  }
  const float* wetFrames = nullptr;  // per channel, n frames each
  if (decimate_ == 1) {
    if (input_.size() < n) input_.resize(n);
    std::copy_n(frameIn_.begin(), n, input_.begin());
    RunTank(n);
    wetFrames = wetOut_.data();
  } else {
    // Half rate: pairs of frames are averaged into the tank, and its output is drawn
    // back out between its samples (linear, a sample and a half late), so a pair may
    // straddle two blocks.
    if (input_.size() < n / 2 + 1) input_.resize(n / 2 + 1);
    size_t m = 0;
    bool pending = pending_;
    float pendingSum = pendingSum_;
    for (size_t f = 0; f < n; ++f) {
      if (!pending) {
        pendingSum = frameIn_[f];
        pending = true;
      } else {
        input_[m++] = 0.5f * (pendingSum + frameIn_[f]);
        pending = false;
      }
    }
    RunTank(m);
    if (wetFrame_.size() < n * static_cast<size_t>(channels_)) wetFrame_.resize(n * static_cast<size_t>(channels_));
    for (int c = 0; c < channels_; ++c) {
      const float* tank = wetOut_.data() + m * static_cast<size_t>(c);
      float* out = wetFrame_.data() + n * static_cast<size_t>(c);
      float before = held_[static_cast<size_t>(c)][0], latest = held_[static_cast<size_t>(c)][1];
      bool half = pending_;
      size_t k = 0;
      for (size_t f = 0; f < n; ++f) {
        if (!half) {
          out[f] = 0.5f * (before + latest);
          half = true;
        } else {
          out[f] = latest;
          before = latest;
          latest = tank[k++];
          half = false;
        }
      }
      held_[static_cast<size_t>(c)] = {before, latest};
    }
    pending_ = pending;
    pendingSum_ = pendingSum;
    wetFrames = wetFrame_.data();
  }
  const float wet1 = wet * (width / 2 + 0.5f);
  const float wet2 = wet * ((1 - width) / 2);
  for (int c = 0; c < channels_; ++c) {
    // Cross-feed pairs of channels for width; a mono bus just takes its own tail.
    const int other = (channels_ == 1) ? c : (c ^ 1) % channels_;
    const float* own = wetFrames + n * static_cast<size_t>(c);
    const float* cross = wetFrames + n * static_cast<size_t>(other);
    for (size_t f = 0; f < n; ++f) {
      float& x = data[f * channels_ + c];
      x = x * dry + own[f] * wet1 + cross[f] * wet2;
    }
  }
}

}  // namespace engine
