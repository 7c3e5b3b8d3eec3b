#pragma once
// Gentle music made while it plays: a small composer picks chord progressions, writes a
// melody for each eight-bar section (a motif, its answer on the next chords, a second
// motif and a return that comes home), and arranges the section for marimba, harp,
// bells, a plucked bass, a soft pad and a shaker, changing key now and then. Nothing is
// rendered ahead: each block the mixer asks for is played from the notes sounding in it,
// so starting the music costs nothing and it keeps a few kilobytes.
#include <cstdint>
#include <random>
#include <vector>

#include "content/soundscape/Voices.h"
#include "engine/audio/AudioStream.h"

namespace soundscape {

enum class MusicStyle {
  Meadow,  // the talking scene: unhurried, with a little swing
  Menu,    // the menus: brighter and a little quicker
};

class MusicStream final : public engine::AudioStream {
 public:
  MusicStream(MusicStyle style, uint32_t seed);

  void Read(float* out, int frames, int sampleRate, int channels) override;

  // What has been composed so far (tests, tools).
  int sectionsStarted() const { return sections_; }
  double secondsPlayed() const { return rate_ > 0 ? static_cast<double>(clock_) / rate_ : 0.0; }
  // Frames of one section (eight bars) at `sampleRate`.
  int64_t SectionFrames(int sampleRate) const;

 private:
  struct MelodyNote {
    int step;    // eighth within the section
    int degree;  // scale degree from the key's root (7 = an octave up)
    int length;  // eighths
  };
  enum class Arrangement { Breathe, MarimbaSong, HarpSong, Bells };

  void Compose(int64_t untilFrame);
  void PlayStep(int step, int64_t at);
  void NewSection();
  std::vector<MelodyNote> WriteMelody();
  void Play(Instrument instrument, int midi, float amp, float pan, int64_t at, int64_t stop = INT64_MAX);
  int Midi(int degree, int octaveBase) const;
  float Rand(float lo, float hi);
  int RandInt(int n);

  MusicStyle style_;
  std::mt19937 rng_;
  int rate_ = 0;
  double stepFrames_ = 0;
  int64_t clock_ = 0;     // frames played
  int64_t nextStep_ = 0;  // steps composed so far
  int sections_ = 0;
  int key_ = 60;  // MIDI of the key's root
  int sectionsInKey_ = 0;
  std::vector<int> progression_;
  Arrangement arrangement_ = Arrangement::Breathe;
  std::vector<MelodyNote> melody_;
  std::vector<Note> notes_;
  std::vector<float> mix_;
};

}  // namespace soundscape
