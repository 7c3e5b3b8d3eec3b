#include "content/soundscape/Voices.h"

#include <algorithm>
#include <cmath>

namespace soundscape {

namespace {

struct PartialSpec {
  float ratio;
  float amp;
  float tau;  // seconds to fall to 1/e; 0 = held (pads)
};

struct InstrumentSpec {
  std::array<PartialSpec, 6> partials;
  int count;
  float attackSeconds;
  float releaseSeconds;  // after `stop` (held notes)
};

// Struck bars ring with their fourth-ish overtone for a moment; plucked strings carry a
// row of harmonics that die faster the higher they are; the pad is two slightly detuned
// tones that breathe against each other.
const InstrumentSpec& Spec(Instrument i) {
  static const InstrumentSpec kMarimba{{{{1, 1.0f, 0.55f}, {3.93f, 0.32f, 0.08f}, {9.2f, 0.06f, 0.018f}}}, 3, 0.0015f, 0.1f};
  static const InstrumentSpec kHarp{
      {{{1, 1.0f, 0.9f}, {2, 0.45f, 0.45f}, {3, 0.25f, 0.28f}, {4, 0.12f, 0.18f}, {5, 0.06f, 0.12f}}}, 5, 0.003f, 0.1f};
  static const InstrumentSpec kBass{{{{1, 1.0f, 1.1f}, {2, 0.4f, 0.45f}, {3, 0.15f, 0.22f}}}, 3, 0.006f, 0.1f};
  static const InstrumentSpec kBell{
      {{{1, 1.0f, 1.3f}, {2.76f, 0.3f, 0.45f}, {5.4f, 0.12f, 0.22f}, {8.93f, 0.05f, 0.1f}}}, 4, 0.001f, 0.1f};
  static const InstrumentSpec kPad{{{{1, 1.0f, 0}, {1.0035f, 0.8f, 0}, {2.0f, 0.16f, 0}, {3.0f, 0.04f, 0}}}, 4, 0.9f, 1.3f};
  static const InstrumentSpec kShaker{{}, 0, 0.002f, 0.1f};
  switch (i) {
    case Instrument::Marimba: return kMarimba;
    case Instrument::Harp: return kHarp;
    case Instrument::Bass: return kBass;
    case Instrument::Bell: return kBell;
    case Instrument::Pad: return kPad;
    case Instrument::Shaker: return kShaker;
  }
  return kMarimba;
}

}  // namespace

Note::Note(Instrument instrument, float hz, float amp, float pan, int64_t start, int64_t stop, int rate,
           uint32_t seed)
    : start_(start) {
  const InstrumentSpec& spec = Spec(instrument);
  const double r = static_cast<double>(rate);
  // Equal-power pan.
  const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * 0.25f * 3.14159265f;
  gainL_ = amp * std::cos(angle);
  gainR_ = amp * std::sin(angle);
  attackK_ = static_cast<float>(1 - std::exp(-1.0 / (std::max(0.0005f, spec.attackSeconds) * r / 3)));
  float longest = 0.05f;
  if (instrument == Instrument::Shaker) {
    noise_ = true;
    noiseState_ = seed * 2654435761u + 1;
    noiseDecay_ = static_cast<float>(std::exp(-1.0 / (0.035 * r)));
    longest = 0.035f;
  }
  // Low notes ring longer than high ones, as real bars and strings do.
  const float ringScale = std::pow(440.0f / std::max(40.0f, hz), 0.35f);
  for (int k = 0; k < spec.count; ++k) {
    const PartialSpec& p = spec.partials[static_cast<size_t>(k)];
    const double f = hz * p.ratio;
    if (f >= 0.45 * r) break;  // above what the rate can carry
    const float tau = p.tau * ringScale;
    const double shrink = p.tau > 0 ? std::exp(-1.0 / (tau * r)) : 1.0;
    const double w = 2 * 3.14159265358979 * f / r;
    Partial& q = partials_[static_cast<size_t>(count_++)];
    q.cr = shrink * std::cos(w);
    q.ci = shrink * std::sin(w);
    q.amp = p.amp;
    longest = std::max(longest, p.tau > 0 ? tau : 0.0f);
  }
  if (spec.releaseSeconds > 0 && instrument == Instrument::Pad) {
    stop_ = stop;
    releaseK_ = static_cast<float>(std::exp(-1.0 / (spec.releaseSeconds * r / 3)));
    end_ = stop + static_cast<int64_t>(spec.releaseSeconds * r * 2.5);
  } else {
    // e^-5.5: some 60 dB under the note's start, lost under the rest of the music.
    end_ = start + static_cast<int64_t>((longest * 5.5f + spec.attackSeconds) * r);
  }
}

bool Note::Render(float* out, int64_t from, int frames) {
  const int64_t to = from + frames;
  if (to <= start_) return true;
  int f = static_cast<int>(std::max<int64_t>(0, start_ - from));
  int64_t now = from + f;
  for (; f < frames; ++f, ++now) {
    attack_ += (1 - attack_) * attackK_;
    if (now >= stop_) release_ *= releaseK_;
    float s = 0;
    if (noise_) {
      noiseState_ ^= noiseState_ << 13;
      noiseState_ ^= noiseState_ >> 17;
      noiseState_ ^= noiseState_ << 5;
      const float white = static_cast<float>(static_cast<int32_t>(noiseState_)) * (1.0f / 2147483648.0f);
      // A first difference leaves the hiss of a shaker's beads; a gentle low-pass takes
      // the glassy top off, so it brushes rather than ticks.
      noiseLast_ += (white - noiseLast_) * 0.35f;
      noiseSoft_ += (white - noiseLast_ - noiseSoft_) * 0.45f;
      s = noiseSoft_ * 0.8f * noiseEnv_;
      noiseEnv_ *= noiseDecay_;
    } else {
      for (int k = 0; k < count_; ++k) {
        Partial& p = partials_[static_cast<size_t>(k)];
        const double re = p.re * p.cr - p.im * p.ci;
        p.im = p.re * p.ci + p.im * p.cr;
        p.re = re;
        s += static_cast<float>(p.im) * p.amp;
      }
    }
    s *= attack_ * release_;
    out[2 * f] += s * gainL_;
    out[2 * f + 1] += s * gainR_;
  }
  // Overtones die long before the note: stop working on those that have (the fastest
  // dying come last in every instrument).
  while (count_ > 1) {
    const Partial& p = partials_[static_cast<size_t>(count_ - 1)];
    if ((p.re * p.re + p.im * p.im) * p.amp * p.amp > 1e-8 || p.cr * p.cr + p.ci * p.ci >= 1.0) break;
    --count_;
  }
  return to < end_;
}

}  // namespace soundscape
