/*
 * Synthesises a stereo bed of wind, water, rain, birds, crickets, an owl and thunder. Read drives
 * it all: it glides the levels towards the targets SetLevel leaves, queues the calls that fall
 * inside the block, mixes noise, crickets and tones into one buffer and then moves the clock on.
 * Start times are sample counts on clock_, so a new sample rate has to go through Prepare. Bird,
 * Owl and Plip only queue tones; AddTones makes them sound.
 */
#include "content/soundscape/AmbienceStream.h"

#include <algorithm>
#include <cmath>

namespace soundscape {

namespace {
constexpr double kTwoPi = 6.283185307179586;
// How long a layer takes to settle on a new level: a change of weather fades over a
// couple of seconds, as a shower arrives.
constexpr float kGlideSeconds = 1.5f;
}  // namespace

AmbienceStream::AmbienceStream(uint32_t seed) : rng_(seed) {
  noise_ ^= seed * 2654435761u;
  // The generator in Noise can never leave zero, so zero is replaced by 1.
  if (noise_ == 0) noise_ = 1;
  tones_.reserve(64);
}

// Only the target changes here; Read glides the audible level to it. NaN and infinity count as
// silence.
void AmbienceStream::SetLevel(AmbienceLayer layer, float level) {
  if (layer == AmbienceLayer::Count) return;
  target_[Index(layer)] = std::clamp(std::isfinite(level) ? level : 0.0f, 0.0f, 1.0f);
}

void AmbienceStream::Thunder(float strength) {
  // Start times are in samples, so a rate is needed even before the first Read; if that brings a
  // different one, Prepare converts them.
  if (rate_ <= 0) Prepare(48000);
  const float delaySeconds = Rand(0.4f, 2.5f);
  // A sky that flashes and flashes keeps at most a few rolls going.
  if (rumbles_.size() >= 4) rumbles_.erase(rumbles_.begin());
  rumbles_.push_back({clock_ + static_cast<int64_t>(delaySeconds * rate_),
                      std::clamp(strength, 0.0f, 1.0f)});
}

void AmbienceStream::Prepare(int rate) {
  // The clock keeps its time across a rate change: 96000 samples at 48000 are 2 s, so at 44100 it
  // becomes 88200. The rumbles must be converted before rate_ is overwritten.
  const double seconds = rate_ > 0 ? static_cast<double>(clock_) / rate_ : 0.0;
  // Thunder already on its way keeps its time in seconds.
  if (rate_ > 0)
    for (Rumble& u : rumbles_) u.start = static_cast<int64_t>(static_cast<double>(u.start) * rate / rate_);
  rate_ = rate;
  clock_ = static_cast<int64_t>(seconds * rate_);
  // Queued tones hold starts and lengths in samples of the old rate, so they are dropped.
  tones_.clear();
  nextBird_ = clock_ + rate_ / 2;
  nextOwl_ = clock_ + rate_ * 8;
  nextPlip_ = clock_ + rate_;
  nextDrop_ = clock_;
  nextGust_ = clock_;
  const float r = static_cast<float>(rate_);
  water_.BandPass(r, 420, 0.8f);
  rainHigh_.HighPass(r, 900);
  rainLow_.LowPass(r, 7000);
  rumbleLow_.LowPass(r, 160);
  for (auto& w : wind_) w.BandPass(r, 400, 0.9f);
  windDarkK_ = 1 - std::exp(-6.2831853f * 900 / r);
  // A few crickets, each with its own song and place in the grass.
  crickets_.clear();
  for (int i = 0; i < 4; ++i) {
    Cricket c{};
    c.hz = Rand(4200, 4900);
    c.pulseRate = Rand(26, 38);
    c.pulses = 2 + static_cast<int>(Rand(0, 3));
    c.period = Rand(0.35f, 0.9f);
    c.pan = Rand(-0.8f, 0.8f);
    c.amp = i == 0 ? 0.05f : Rand(0.015f, 0.035f);
    c.clock = Rand(0, c.period);
    crickets_.push_back(c);
  }
}

// Xorshift generator; reading the state as signed and dividing by 2^31 spreads it over -1 to 1.
float AmbienceStream::Noise() {
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  return static_cast<float>(static_cast<int32_t>(noise_)) * (1.0f / 2147483648.0f);
}

void AmbienceStream::Bird(int64_t at) {
  // A handful of songs: a run of tweets, a falling trill, a two-note whistle and a
  // rising chirp, from a bird somewhere left or right, near or far.
  const int kind = static_cast<int>(Rand(0, 4));
  const float pan = Rand(-0.85f, 0.85f);
  const float amp = Rand(0.04f, 0.1f);
  const float pitch = Rand(0.85f, 1.2f);
  // add puts a note at t, and each song moves t on by more than the note's length, so its notes do
  // not overlap.
  int64_t t = at;
  auto add = [&](float seconds, float f0, float f1, float a, float vib) {
    tones_.push_back({t, static_cast<int64_t>(seconds * rate_), f0 * pitch, f1 * pitch, a, pan, vib, AmbienceLayer::Birds});
  };
  switch (kind) {
    case 0: {
      const int n = 3 + static_cast<int>(Rand(0, 3));
      for (int i = 0; i < n; ++i) {
        add(0.06f, 3600, 4500, amp, 0);
        t += static_cast<int64_t>(Rand(0.1f, 0.14f) * rate_);
      }
      break;
    }
    case 1: {
      const int n = 7 + static_cast<int>(Rand(0, 5));
      for (int i = 0; i < n; ++i) {
        const float f = 5200 - 220.0f * i;
        add(0.028f, f, f - 500, amp * 0.8f, 0);
        t += static_cast<int64_t>(0.045f * rate_);
      }
      break;
    }
    case 2:
      add(0.22f, 2300, 2700, amp, 0.02f);
      t += static_cast<int64_t>(0.3f * rate_);
      add(0.3f, 2700, 2000, amp * 0.9f, 0.02f);
      break;
    default:
      for (int i = 0; i < 2; ++i) {
        add(0.09f, 2200, 5000, amp * 0.8f, 0);
        t += static_cast<int64_t>(0.16f * rate_);
      }
      break;
  }
}

// Two hoots, with 0.2 s of quiet between them. They use the crickets' layer, so they fade with the
// other night sounds.
void AmbienceStream::Owl(int64_t at) {
  const float pan = Rand(-0.6f, 0.6f);
  const float hz = Rand(360, 420);
  tones_.push_back({at, static_cast<int64_t>(0.35f * rate_), hz, hz * 0.97f, 0.05f, pan, 0.004f, AmbienceLayer::Crickets});
  tones_.push_back({at + static_cast<int64_t>(0.55f * rate_), static_cast<int64_t>(0.5f * rate_), hz * 1.02f, hz * 0.94f,
                    0.045f, pan, 0.004f, AmbienceLayer::Crickets});
}

void AmbienceStream::Plip(int64_t at) {
  // A drop or a fish at the surface: a short rising bloop.
  const float f = Rand(500, 900);
  tones_.push_back({at, static_cast<int64_t>(Rand(0.03f, 0.06f) * rate_), f, f * Rand(1.8f, 2.6f), Rand(0.03f, 0.06f),
                    Rand(-0.5f, 0.5f), 0, AmbienceLayer::Water});
}

// Queues calls due before `until`, the end of the block, each at its own sample. The steps must
// stay positive or the loops would not end: at 1000, the lowest rate Read prepares, the shortest
// drop gap is still about 5 samples.
void AmbienceStream::ScheduleCalls(int64_t until) {
  const float birds = level_[Index(AmbienceLayer::Birds)];
  const float night = level_[Index(AmbienceLayer::Crickets)];
  const float water = level_[Index(AmbienceLayer::Water)];
  const float rain = level_[Index(AmbienceLayer::Rain)];
  // Fewer calls as a layer fades, none once it is gone; the next call is always
  // scheduled so a layer that comes back starts calling soon.
  while (nextBird_ < until) {
    if (birds > 0.02f && tones_.size() < 48) Bird(nextBird_);
    // Quieter birds call less often: gaps of 0.5 to 3.5 s at full level become 1 to 7 s at 0.5.
    // The floor of 0.35 keeps them to about 10 s at most.
    nextBird_ += static_cast<int64_t>(Rand(0.5f, 3.5f) / std::max(0.35f, birds) * rate_);
  }
  while (nextOwl_ < until) {
    if (night > 0.3f && tones_.size() < 48) Owl(nextOwl_);
    nextOwl_ += static_cast<int64_t>(Rand(14, 30) * rate_);
  }
  while (nextPlip_ < until) {
    if (water > 0.05f && tones_.size() < 48) Plip(nextPlip_);
    nextPlip_ += static_cast<int64_t>(Rand(0.4f, 2.2f) / std::max(0.3f, water) * rate_);
  }
  while (nextDrop_ < until) {
    if (rain > 0.02f && tones_.size() < 56) {
      const float f = Rand(2500, 5200);
      tones_.push_back({nextDrop_, static_cast<int64_t>(0.006f * rate_), f, f * 0.6f, Rand(0.02f, 0.06f),
                        Rand(-0.9f, 0.9f), 0, AmbienceLayer::Rain});
    }
    nextDrop_ += static_cast<int64_t>(Rand(0.005f, 0.05f) / std::max(0.1f, rain) * rate_);
  }
}

void AmbienceStream::AddTones(float* mix, int frames) {
  for (size_t i = 0; i < tones_.size();) {
    Tone& t = tones_[i];
    const float gain = level_[Index(t.layer)];
    // Equal-power panning: pan -1 is all left, 0 gives 0.707 to each side, 1 is all right.
    const float l = std::cos((t.pan + 1) * 0.785398f) * t.amp * gain;
    const float r = std::sin((t.pan + 1) * 0.785398f) * t.amp * gain;
    // A tone starting inside the block waits for its sample: clock 1000 and start 1100 give k =
    // 100. One already sounding goes on from 0.
    int64_t k = std::max<int64_t>(0, t.start - clock_);
    for (; k < frames; ++k) {
      const int64_t age = clock_ + k - t.start;
      if (age >= t.length) break;
      const float x = static_cast<float>(age) / static_cast<float>(t.length);
      const float hz = t.f0 + (t.f1 - t.f0) * x;
      const float vib = t.vibrato > 0 ? 1 + t.vibrato * std::sin(static_cast<float>(age) * 0.0025f) : 1.0f;
      // Phase is summed step by step, so a sliding pitch stays continuous and carries over between
      // blocks.
      t.phase += kTwoPi * hz * vib / rate_;
      // Squared below, the half sine begins and ends each tone at zero, so it does not click.
      const float window = std::sin(3.14159265f * x);
      const float s = std::sin(static_cast<float>(t.phase)) * window * window;
      mix[2 * k] += s * l;
      mix[2 * k + 1] += s * r;
    }
    if (clock_ + frames - t.start >= t.length) {
      // The last tone fills the gap, so i stays put to process it next. Order does not matter in a
      // sum.
      tones_[i] = tones_.back();
      tones_.pop_back();
    } else {
      ++i;
    }
  }
}

void AmbienceStream::AddCrickets(float* mix, int frames, float gain0, float gain1) {
  if (gain0 <= 0 && gain1 <= 0) return;
  const double dt = 1.0 / rate_;
  for (Cricket& c : crickets_) {
    const float l = std::cos((c.pan + 1) * 0.785398f) * c.amp;
    const float r = std::sin((c.pan + 1) * 0.785398f) * c.amp;
    const double step = kTwoPi * c.hz / rate_;
    for (int k = 0; k < frames; ++k) {
      const float g = gain0 + (gain1 - gain0) * static_cast<float>(k) / frames;
      c.clock += dt;
      if (c.clock >= c.period) c.clock -= c.period;
      c.phase += step;
      // A chirp is a few quick pulses, each a soft swell of the wing's tone.
      const double pulse = c.clock * c.pulseRate;
      // Clock and phase have already advanced, so silent stretches keep time. With 3 pulses at 30
      // a second, only the first 0.1 s of the period sounds.
      if (pulse >= c.pulses) continue;
      const double within = pulse - std::floor(pulse);
      if (within > 0.6) continue;
      const float w = std::sin(static_cast<float>(within / 0.6 * 3.14159265));
      const float s = std::sin(static_cast<float>(c.phase)) * w * w * g;
      mix[2 * k] += s * l;
      mix[2 * k + 1] += s * r;
    }
    // Wrapped by whole turns, so the cast to float keeps its precision however long the stream
    // runs.
    c.phase = std::fmod(c.phase, kTwoPi);
  }
}

void AmbienceStream::AddNoiseLayers(float* mix, int frames, const std::array<float, kLayers>& from) {
  const float r = static_cast<float>(rate_);
  // Goes from the level before this block to the new one, so a change makes no step at the block's
  // edge.
  const auto ramp = [&](AmbienceLayer layer, int k) {
    const size_t i = Index(layer);
    return from[i] + (level_[i] - from[i]) * static_cast<float>(k) / static_cast<float>(frames);
  };
  const bool wind = from[Index(AmbienceLayer::Wind)] > 0 || level_[Index(AmbienceLayer::Wind)] > 0;
  const bool water = from[Index(AmbienceLayer::Water)] > 0 || level_[Index(AmbienceLayer::Water)] > 0;
  const bool rain = from[Index(AmbienceLayer::Rain)] > 0 || level_[Index(AmbienceLayer::Rain)] > 0;
  for (int k = 0; k < frames; ++k) {
    // Every 64 frames gust_ closes about 0.0011 of its gap at 48000, a glide of some 1.2 s; the
    // water swell takes 0.5 s.
    if ((k & 63) == 0) {
      // Gusts: a slow wander of strength and pitch, retargeted every second or two.
      gust_ += (gustTarget_ - gust_) * 64.0f / (1.2f * r);
      wind_[0].BandPass(r, 260 + 520 * gust_, 0.9f);
      wind_[1].BandPass(r, 300 + 560 * gust_, 0.9f);
      waterSwell_ += (waterSwellTarget_ - waterSwell_) * 64.0f / (0.5f * r);
    }
    float l = 0, rr = 0;
    if (wind) {
      const float g = ramp(AmbienceLayer::Wind, k) * (0.25f + 0.75f * gust_) * 0.22f;
      // Darkened noise into the band: wind is a rush, not a hiss.
      windDark_[0] += (Noise() - windDark_[0]) * windDarkK_;
      windDark_[1] += (Noise() - windDark_[1]) * windDarkK_;
      l += wind_[0].Process(windDark_[0], 0) * g * 2.5f;
      rr += wind_[1].Process(windDark_[1], 0) * g * 2.5f;
    }
    if (water) {
      const float g = ramp(AmbienceLayer::Water, k) * (0.4f + 0.6f * waterSwell_) * 0.12f;
      const float w = water_.Process(Noise(), 0) * g;
      l += w;
      rr += w * 0.8f;
    }
    if (rain) {
      const float g = ramp(AmbienceLayer::Rain, k) * 0.1f;
      l += rainLow_.Process(rainHigh_.Process(Noise(), 0), 0) * g;
      rr += rainLow_.Process(rainHigh_.Process(Noise(), 1), 1) * g;
    }
    if (!rumbles_.empty()) {
      // Brown noise, low-passed: the roll of distant thunder.
      float boom = 0;
      const int64_t now = clock_ + k;
      for (Rumble& u : rumbles_) {
        if (now < u.start) continue;
        const float age = static_cast<float>(now - u.start) / r;
        // Swells in 0.15 s, then dies away: 1.5 s after the peak about 0.37 is left.
        u.env = age < 0.15f ? age / 0.15f : std::exp(-(age - 0.15f) / 1.5f);
        boom += u.env * u.strength;
      }
      if (boom > 0) {
        // The 0.995 leak pulls the running sum back towards zero, so it cannot drift off.
        brown_[0] = brown_[0] * 0.995f + Noise() * 0.1f;
        // Felt more than heard, and never over the music for long.
        const float b = rumbleLow_.Process(brown_[0], 0) * boom * 0.3f;
        l += b;
        rr += b;
      }
    }
    mix[2 * k] += l;
    mix[2 * k + 1] += rr;
  }
  std::erase_if(rumbles_, [&](const Rumble& u) {
    return clock_ + frames - u.start > static_cast<int64_t>(10 * r);
  });
}

void AmbienceStream::Read(float* out, int frames, int sampleRate, int channels) {
  if (sampleRate != rate_) Prepare(std::max(1000, sampleRate));
  const std::array<float, kLayers> from = level_;
  // The exponential makes the fade independent of block size: 1024 frames at 48000 close about 1.4
  // % of the gap, and two blocks of 512 close the same.
  const float k = 1 - std::exp(-static_cast<float>(frames) / (kGlideSeconds * static_cast<float>(rate_)));
  for (size_t i = 0; i < kLayers; ++i) {
    level_[i] += (target_[i] - level_[i]) * k;
    // Snapping to the target lets a faded layer reach exactly 0, which is what makes
    // AddNoiseLayers and AddCrickets skip it.
    if (std::fabs(level_[i] - target_[i]) < 1e-4f) level_[i] = target_[i];
  }
  if (clock_ >= nextGust_) {
    gustTarget_ = Rand(0.0f, 1.0f);
    waterSwellTarget_ = Rand(0.1f, 1.0f);
    nextGust_ = clock_ + static_cast<int64_t>(Rand(1.0f, 2.5f) * rate_);
  }
  ScheduleCalls(clock_ + frames);
  mix_.assign(static_cast<size_t>(frames) * 2, 0.0f);
  AddNoiseLayers(mix_.data(), frames, from);
  AddCrickets(mix_.data(), frames, from[Index(AmbienceLayer::Crickets)], level_[Index(AmbienceLayer::Crickets)]);
  AddTones(mix_.data(), frames);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      // Mono gets the average of both sides; beyond two channels, even ones repeat the left and
      // odd ones the right.
      const float v = channels == 1 ? 0.5f * (mix_[2 * f] + mix_[2 * f + 1]) : mix_[2 * static_cast<size_t>(f) + (c & 1)];
      out[static_cast<size_t>(f) * channels + c] = std::clamp(v, -0.9f, 0.9f);
    }
  }
  // Last, because each pass above takes clock_ as the block's first sample.
  clock_ += frames;
}

}  // namespace soundscape
