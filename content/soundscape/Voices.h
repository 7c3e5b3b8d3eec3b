#pragma once
// The instruments the game's music is played on, made of a few ringing partials each: a
// partial is a rotating (and, for struck sounds, shrinking) phasor, so a note costs a
// handful of multiplications a sample and needs no table or buffer. Mono out; the
// caller pans.
#include <array>
#include <cstdint>

namespace soundscape {

enum class Instrument { Marimba, Harp, Bass, Bell, Pad, Shaker };

class Note {
 public:
  // A note of `instrument` at hz, loudness amp, panned -1 (left) .. 1 (right), starting
  // at frame `start` of the stream's clock. Pads hold until `stop` and then fade.
  Note(Instrument instrument, float hz, float amp, float pan, int64_t start, int64_t stop, int rate,
       uint32_t seed);

  // Adds frames [from, from + frames) of the note into interleaved stereo out. Returns
  // false once it has died away.
  bool Render(float* out, int64_t from, int frames);
  int64_t start() const { return start_; }

 private:
  struct Partial {
    double re = 1, im = 0;  // the phasor; its imaginary part is the sound
    double cr = 1, ci = 0;  // one sample's turn (and shrink)
    float amp = 0;
  };
  std::array<Partial, 6> partials_{};
  int count_ = 0;
  bool noise_ = false;      // a shaker: filtered noise instead of partials
  uint32_t noiseState_ = 1;
  float noiseLast_ = 0, noiseSoft_ = 0;
  float noiseDecay_ = 1, noiseEnv_ = 1;
  float gainL_ = 0, gainR_ = 0;
  float attack_ = 0, attackK_ = 1;
  float release_ = 1, releaseK_ = 1;
  int64_t start_ = 0, stop_ = INT64_MAX, end_ = 0;
};

}  // namespace soundscape
