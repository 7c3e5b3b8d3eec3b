/*
 * Computes sound effects sample by sample and returns them as mono clips. A generator sizes its
 * buffer with Frames, fills it with oscillators or filtered noise under decaying envelopes, and
 * hands it to Finish, which makes the clip and scales it to a peak. Gains inside a loop therefore
 * mostly set the balance between layers, not the final loudness. Random values come from one
 * seeded Noise per call, so adding, removing or reordering a draw changes the sound that a given
 * seed produces.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Biquad.h"
#include "engine/core/Random.h"

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRate = static_cast<float>(Synth::kRate);

class Noise {
 public:
  explicit Noise(uint32_t seed) : rng_(seed) {}
  // As a uniform float distribution over [-1, 1] would draw it.
  float White() { return UnitFloat(rng_) * 2.0f - 1.0f; }
  // Uses up one White draw and maps it from [-1, 1] to [a, b]: for a = 22 and b = 34 a draw of 0
  // gives 28.
  float Uniform(float a, float b) { return a + (b - a) * (0.5f * (White() + 1.0f)); }

 private:
  std::mt19937 rng_;
};

// PolyBLEP keeps the sawtooth's harmonics from folding back into a whine at low rates.
float PolyBlep(float t, float dt) {
  // t is the phase in [0, 1) and dt the phase step per sample; only the samples within one step of
  // the wrap are corrected. At phase 0 the plain sawtooth is -1 and this returns -1, so
  // subtracting it gives 0, the middle of the jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

std::shared_ptr<AudioClip> Finish(std::string name, std::vector<float>& samples, float peak) {
  // Gives the clip a length of at least one sample, a silent one.
  if (samples.empty()) samples.push_back(0.0f);
  auto clip = AudioClip::Create(std::move(name), static_cast<int>(samples.size()), 1, Synth::kRate);
  clip->SetData(samples, 0);
  Synth::Normalize(*clip, peak);
  return clip;
}

// Anything shorter than 0.01 s is raised to that, which is 220 samples once the fraction is cut
// off.
size_t Frames(float seconds) { return static_cast<size_t>(std::max(0.01f, seconds) * kRate); }

// Attack-sustain-release envelope over a sound of `total` seconds.
float Envelope(float t, float total, float attack, float release) {
  // Testing attack first means that an attack of 0 is not divided by. For a sound of 1.2 s with a
  // release of 0.35 s, the level holds at 1 until 0.85 s and then falls in a straight line to 0.
  if (t < attack) return t / attack;
  if (t > total - release) return std::max(0.0f, (total - t) / release);
  return 1.0f;
}

}  // namespace

void Synth::Normalize(AudioClip& clip, float peak) {
  std::vector<float> data(static_cast<size_t>(clip.samples()) * clip.channels());
  clip.GetData(data, 0);
  float max = 0;
  for (float x : data) max = std::max(max, std::fabs(x));
  // Leaves near-silent clips alone, which also keeps the division below away from zero.
  if (max <= 1e-9f) return;
  // A loudest sample of 2.0 and a peak of 0.9 scale each sample by 0.45. The clamp keeps the
  // result within full scale.
  const float k = std::clamp(peak, 0.0f, 1.0f) / max;
  for (float& x : data) x *= k;
  clip.SetData(data, 0);
}

std::shared_ptr<AudioClip> Synth::Growl(std::string name, const GrowlSettings& g, uint32_t seed) {
  Noise noise(seed);
  const size_t n = Frames(g.seconds);
  std::vector<float> out(n);
  // Size 4 halves the formants, so 650 Hz becomes 325 Hz. The floor of 0.1 keeps the square root
  // from reaching zero.
  const float formantScale = 1.0f / std::sqrt(std::max(0.1f, g.size));
  // An open "aah": formants near 650, 1100 and 2600 Hz for a human-sized throat.
  Biquad f1, f2, f3, breath;
  f1.BandPass(kRate, 650.0f * formantScale, 4.0f);
  f2.BandPass(kRate, 1100.0f * formantScale, 5.0f);
  f3.BandPass(kRate, 2600.0f * formantScale, 6.0f);
  breath.BandPass(kRate, 900.0f * formantScale, 0.8f);
  Biquad body;
  body.LowPass(kRate, 3500.0f);
  const float flutterHz = noise.Uniform(22.0f, 34.0f);
  float phase = 0;
  float jitter = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // u runs from 0 towards 1 over the sound. Halfway through, a glide from 110 to 70 Hz is at the
    // geometric mean, about 88 Hz. Both pitches must be above zero for the ratio and the power to
    // make sense.
    const float u = t / g.seconds;
    // Exponential glide sounds natural for pitch.
    float hz = g.startHz * std::pow(g.endHz / g.startHz, u);
    // A leaky random walk: each sample keeps 0.999 of the old value and adds a little noise, so
    // the pitch wanders slowly around its glide instead of drifting away.
    jitter += 0.002f * (noise.White() - jitter * 0.5f);
    hz *= 1.0f + g.roughness * 0.08f * jitter * 10.0f;
    // The upper limit keeps the phase from wrapping more than once per sample, so one subtraction
    // below is enough. The lower limit keeps PolyBlep from dividing by zero.
    const float dt = std::clamp(hz / kRate, 1e-5f, 0.45f);
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    const float saw = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
    // Swings the level between 1 and 1 - 0.45 * roughness, so a roughness of 0.5 dips to 0.775.
    const float flutter = 1.0f - g.roughness * 0.45f * (0.5f + 0.5f * std::sin(2 * kPi * flutterHz * t));
    const float voiced = (f1.Process(saw, 0) * 1.0f + f2.Process(saw, 0) * 0.7f + f3.Process(saw, 0) * 0.35f) * flutter;
    const float air = breath.Process(noise.White(), 0) * g.noise * 2.0f;
    const float env = Envelope(t, g.seconds, 0.08f, std::min(0.35f, g.seconds * 0.4f));
    // More breath turns the voice down as well: at noise 0.35 the voiced part is scaled by 0.825.
    out[i] = body.Process((voiced * (1.0f - g.noise * 0.5f) + air) * env, 0);
  }
  return Finish(std::move(name), out, g.peak);
}

std::shared_ptr<AudioClip> Synth::Roar(std::string name, float size, uint32_t seed) {
  GrowlSettings g;
  const float s = std::clamp(size, 0.1f, 3.0f);
  // Size 1 lasts 2 s and falls from 170 to 80 Hz; size 2.25 lasts 2.75 s and falls from about 113
  // to 53 Hz.
  g.seconds = 1.4f + 0.6f * s;
  g.startHz = 170.0f / std::sqrt(s);
  g.endHz = 80.0f / std::sqrt(s);
  g.size = s;
  g.noise = 0.35f;
  g.roughness = 0.7f;
  return Growl(std::move(name), g, seed);
}

std::shared_ptr<AudioClip> Synth::Footstep(std::string name, float size, uint32_t seed) {
  Noise noise(seed);
  const float s = std::clamp(size, 0.05f, 4.0f);
  // Size 1 gives 0.27 s and a thump near 110 Hz; size 4 gives 0.42 s and one near 55 Hz that dies
  // away half as fast.
  const float seconds = 0.12f + 0.15f * std::sqrt(s);
  const size_t n = Frames(seconds);
  std::vector<float> out(n);
  Biquad scuff;
  scuff.LowPass(kRate, 2200.0f / std::sqrt(s), 0.9f);
  const float thumpHz = 110.0f / std::sqrt(s) + noise.Uniform(-5.0f, 5.0f);
  const float decay = 18.0f / std::sqrt(s);
  // The phase is summed step by step because the frequency changes: it starts at 1.8 times thumpHz
  // and settles towards it. Multiplying a changing frequency by t would give a different pitch
  // curve.
  float phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The thump drops in pitch as the foot lands.
    phase += 2 * kPi * thumpHz * (1.0f + 0.8f * std::exp(-t * 40.0f)) / kRate;
    const float thump = std::sin(phase) * std::exp(-t * decay);
    const float grit = scuff.Process(noise.White(), 0) * std::exp(-t * 55.0f) * (0.6f / (0.5f + s));
    out[i] = thump + grit;
  }
  // Small feet are lighter steps, so their peak is quieter too.
  return Finish(std::move(name), out, std::clamp(0.45f + 0.25f * s, 0.4f, 0.9f));
}

std::shared_ptr<AudioClip> Synth::Splash(std::string name, uint32_t seed) {
  Noise noise(seed);
  const float seconds = 0.7f;
  const size_t n = Frames(seconds);
  std::vector<float> out(n, 0.0f);
  Biquad hp, lp;
  hp.HighPass(kRate, 900.0f);
  lp.LowPass(kRate, 7000.0f);
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Rises over 10 ms, then decays to about 1.5% by the end at 0.7 s.
    const float env = std::min(1.0f, t / 0.01f) * std::exp(-t * 6.0f);
    out[i] = lp.Process(hp.Process(noise.White(), 0), 0) * env;
  }
  // Droplets: short rising blips scattered over the tail.
  for (int d = 0; d < 14; ++d) {
    // The latest start is 0.62 s, so a 0.04 s blip ends inside the clip. Blips are added to the
    // noise and may overlap each other.
    const size_t start = static_cast<size_t>(noise.Uniform(0.05f, seconds - 0.08f) * kRate);
    const float f0 = noise.Uniform(900.0f, 2200.0f);
    const float amp = noise.Uniform(0.15f, 0.4f);
    float phase = 0;
    for (size_t k = 0; k < Frames(0.04f) && start + k < n; ++k) {
      const float t = static_cast<float>(k) / kRate;
      phase += 2 * kPi * f0 * (1.0f + 12.0f * t) / kRate;
      out[start + k] += amp * std::sin(phase) * std::exp(-t * 90.0f);
    }
  }
  return Finish(std::move(name), out, 0.8f);
}

std::shared_ptr<AudioClip> Synth::Bite(std::string name, uint32_t seed) {
  Noise noise(seed);
  const size_t n = Frames(0.22f);
  std::vector<float> out(n);
  Biquad snap, crunch;
  snap.BandPass(kRate, 2600.0f, 3.0f);
  crunch.BandPass(kRate, 700.0f, 1.2f);
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float click = snap.Process(noise.White(), 0) * std::exp(-t * 160.0f) * 3.0f;
    // The crunch joins 30 ms after the click. Its noise is drawn only from then on, so a sample
    // takes one draw before that point and two after it.
    const float late = t > 0.03f ? crunch.Process(noise.White(), 0) * std::exp(-(t - 0.03f) * 30.0f) : 0.0f;
    out[i] = click + late * 0.8f;
  }
  return Finish(std::move(name), out, 0.85f);
}

std::shared_ptr<AudioClip> Synth::Chew(std::string name, int count, uint32_t seed) {
  Noise noise(seed);
  const int c = std::clamp(count, 1, 16);
  const float period = 0.2f;
  const size_t n = Frames(period * c + 0.1f);
  std::vector<float> out(n, 0.0f);
  Biquad soft;
  soft.BandPass(kRate, 1200.0f, 1.5f);
  for (int k = 0; k < c; ++k) {
    // The added 0.02 s offsets the largest negative jitter, so the first chew cannot start below
    // zero, which would not survive the cast to size_t. Starts lie at least 0.16 s apart, so chews
    // of 0.08 s do not overlap.
    const size_t start = static_cast<size_t>((k * period + noise.Uniform(-0.02f, 0.02f) + 0.02f) * kRate);
    const float amp = noise.Uniform(0.6f, 1.0f);
    for (size_t i = 0; i < Frames(0.08f) && start + i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      out[start + i] += amp * soft.Process(noise.White(), 0) * std::exp(-t * 70.0f);
    }
  }
  return Finish(std::move(name), out, 0.55f);
}

std::shared_ptr<AudioClip> Synth::Click(std::string name) {
  const size_t n = Frames(0.03f);
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The overtone an octave up fades faster than the base tone, which is itself down to about
    // 0.1% after 30 ms, so the clip ends without a step.
    out[i] = std::sin(2 * kPi * 1800.0f * t) * std::exp(-t * 220.0f) +
             0.4f * std::sin(2 * kPi * 3600.0f * t) * std::exp(-t * 400.0f);
  }
  return Finish(std::move(name), out, 0.6f);
}

std::shared_ptr<AudioClip> Synth::Blip(std::string name, float hz) {
  const float seconds = 0.08f;
  const size_t n = Frames(seconds);
  std::vector<float> out(n);
  const float f = std::clamp(hz, 50.0f, kRate * 0.4f);
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // A slight upward bend reads as "positive" feedback rather than a beep.
    const float bend = 1.0f + 0.15f * t / seconds;
    // bend grows with t and is multiplied by t again, so the pitch heard climbs from f to 1.3 f,
    // or 1200 to 1560 Hz. The half sine around it is zero at both ends, which avoids clicks.
    out[i] = std::sin(2 * kPi * f * bend * t) * std::sin(kPi * t / seconds);
  }
  return Finish(std::move(name), out, 0.5f);
}

std::shared_ptr<AudioClip> Synth::Chime(std::string name, float baseHz) {
  const float seconds = 1.4f;
  const size_t n = Frames(seconds);
  std::vector<float> out(n, 0.0f);
  // Bell partials are not harmonic; these ratios give a clear glassy tone.
  const float partials[3] = {1.0f, 2.76f, 5.40f};
  const float gains[3] = {1.0f, 0.45f, 0.2f};
  // The second note lies a fifth above the first, 880 and 1320 Hz by default, and is added while
  // the first still rings.
  const float notes[2] = {baseHz, baseHz * 1.5f};
  const float starts[2] = {0.0f, 0.12f};
  for (int k = 0; k < 2; ++k) {
    const size_t s0 = static_cast<size_t>(starts[k] * kRate);
    for (size_t i = s0; i < n; ++i) {
      const float t = static_cast<float>(i - s0) / kRate;
      float v = 0;
      for (int p = 0; p < 3; ++p) {
        const float f = notes[k] * partials[p];
        // Partials at or above 0.45 of the sample rate, about 9920 Hz, are left out because they
        // would come near folding back. With a base of 1300 Hz the second note's top partial is
        // 10530 Hz and is skipped. Higher partials also fade faster, as in a struck bell.
        if (f < kRate * 0.45f) v += gains[p] * std::sin(2 * kPi * f * t) * std::exp(-t * (2.5f + 2.0f * p));
      }
      out[i] += v * std::min(1.0f, t / 0.003f);
    }
  }
  return Finish(std::move(name), out, 0.7f);
}

std::shared_ptr<AudioClip> Synth::Bubble(std::string name, uint32_t seed) {
  Noise noise(seed);
  const float seconds = 0.6f;
  const size_t n = Frames(seconds);
  std::vector<float> out(n, 0.0f);
  for (int b = 0; b < 5; ++b) {
    // The latest start is 0.48 s, which leaves room for a bubble of 0.1 s before the clip ends.
    const size_t start = static_cast<size_t>(noise.Uniform(0.0f, seconds - 0.12f) * kRate);
    const float f0 = noise.Uniform(350.0f, 700.0f);
    float phase = 0;
    for (size_t i = 0; i < Frames(0.1f) && start + i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      // A bubble's note rises as it shrinks at the surface.
      phase += 2 * kPi * f0 * (1.0f + 6.0f * t) / kRate;
      out[start + i] += std::sin(phase) * std::exp(-t * 35.0f) * std::min(1.0f, t / 0.004f);
    }
  }
  return Finish(std::move(name), out, 0.6f);
}

std::shared_ptr<AudioClip> Synth::Coin(std::string name) {
  const float seconds = 0.45f;
  const size_t n = Frames(seconds);
  std::vector<float> out(n, 0.0f);
  const float notes[2] = {988.0f, 1319.0f};  // B5 then E6
  const float starts[2] = {0.0f, 0.08f};
  for (int k = 0; k < 2; ++k) {
    const size_t s0 = static_cast<size_t>(starts[k] * kRate);
    // The first note stops where the second begins, so each sample belongs to one note and the
    // loop can assign instead of add.
    const size_t s1 = k == 0 ? static_cast<size_t>(starts[1] * kRate) : n;
    for (size_t i = s0; i < s1; ++i) {
      const float t = static_cast<float>(i - s0) / kRate;
      // A soft square: the first three odd harmonics.
      const float w = 2 * kPi * notes[k] * t;
      const float sq = std::sin(w) + std::sin(3 * w) / 3 + std::sin(5 * w) / 5;
      out[i] = sq * std::exp(-t * (k == 0 ? 4.0f : 7.0f)) * std::min(1.0f, t / 0.002f);
    }
  }
  return Finish(std::move(name), out, 0.6f);
}

std::shared_ptr<AudioClip> Synth::Explosion(std::string name, uint32_t seed) {
  Noise noise(seed);
  const float seconds = 2.0f;
  const size_t n = Frames(seconds);
  std::vector<float> out(n);
  Biquad lp;
  float phase = 0;
  float brown = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The cutoff sinks from 3700 Hz towards 200 Hz. Refreshing it every 64 samples, about 3 ms,
    // saves work, and i = 0 sets the filter up before its first use.
    if (i % 64 == 0) lp.LowPass(kRate, 200.0f + 3500.0f * std::exp(-t * 3.0f), 0.8f);
    // Leaky sum of noise, which favours low frequencies; the factor 0.98 stops it from drifting
    // off.
    brown = 0.98f * brown + 0.1f * noise.White();
    const float rumble = lp.Process(noise.White() * 0.6f + brown, 0);
    phase += 2 * kPi * (45.0f + 60.0f * std::exp(-t * 8.0f)) / kRate;
    const float boom = std::sin(phase) * std::exp(-t * 3.5f);
    const float env = std::min(1.0f, t / 0.004f) * std::exp(-t * 1.8f);
    // tanh rounds off the loud start instead of cutting it. Unlike a plain gain, the 1.5 changes
    // the tone, so scaling to the peak later does not cancel it.
    out[i] = std::tanh(1.5f * (rumble * env + boom));
  }
  return Finish(std::move(name), out, 0.9f);
}

}  // namespace engine
