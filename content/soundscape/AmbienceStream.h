#pragma once
// The sounds of the meadow around the music, made while they play: birds that call by
// day, crickets (and now and then an owl) by night, wind that gusts, the lapping and
// plips of the pond, rain, and thunder after lightning. Each layer has a level that the
// scene sets and that the stream glides to, so a change of weather or hour fades in
// rather than switching.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/audio/AudioStream.h"
#include "engine/audio/Biquad.h"

namespace soundscape {

enum class AmbienceLayer { Birds = 0, Crickets, Wind, Water, Rain, Count };

class AmbienceStream final : public engine::AudioStream {
 public:
  explicit AmbienceStream(uint32_t seed);

  // The level a layer glides to, 0 (silent) .. 1.
  void SetLevel(AmbienceLayer layer, float level);
  float target(AmbienceLayer layer) const { return target_[Index(layer)]; }
  // The level a layer has reached.
  float level(AmbienceLayer layer) const { return level_[Index(layer)]; }
  // A roll of thunder after a lightning flash, strength 0..1: it comes a second or two
  // later, as from a storm a few hundred metres off.
  void Thunder(float strength);

  void Read(float* out, int frames, int sampleRate, int channels) override;

 private:
  static size_t Index(AmbienceLayer l) { return static_cast<size_t>(l); }
  static constexpr size_t kLayers = static_cast<size_t>(AmbienceLayer::Count);

  struct Tone {  // one syllable of a call: a glide with a soft window
    int64_t start, length;
    float f0, f1, amp, pan, vibrato;
    AmbienceLayer layer;
    double phase = 0;
  };
  struct Rumble {
    int64_t start;
    float strength;
    float env = 0;
  };
  struct Cricket {
    float hz, pulseRate, period, pan, amp;
    int pulses;
    double phase = 0;
    double clock = 0;
  };

  void Prepare(int rate);
  float Noise();
  void ScheduleCalls(int64_t until);
  void Bird(int64_t at);
  void Owl(int64_t at);
  void Plip(int64_t at);
  void AddTones(float* mix, int frames);
  void AddCrickets(float* mix, int frames, float gain0, float gain1);
  void AddNoiseLayers(float* mix, int frames, const std::array<float, kLayers>& from);
  float Rand(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

  std::mt19937 rng_;
  uint32_t noise_ = 0x9e3779b9u;
  int rate_ = 0;
  int64_t clock_ = 0;
  std::array<float, kLayers> target_{};
  std::array<float, kLayers> level_{};
  int64_t nextBird_ = 0, nextOwl_ = 0, nextPlip_ = 0, nextDrop_ = 0;
  std::vector<Tone> tones_;
  std::vector<Rumble> rumbles_;
  std::vector<Cricket> crickets_;
  // Wind: two noise bands whose centre and strength drift with the gusts.
  std::array<engine::Biquad, 2> wind_{};
  float gust_ = 0.5f, gustTarget_ = 0.5f;
  float windDark_[2] = {0, 0};
  float windDarkK_ = 0.1f;
  int64_t nextGust_ = 0;
  // Water and rain: band-limited noise.
  engine::Biquad water_, rainHigh_, rainLow_, rumbleLow_;
  float waterSwell_ = 0.5f, waterSwellTarget_ = 0.5f;
  float brown_[2] = {0, 0};
  std::vector<float> mix_;
};

}  // namespace soundscape
