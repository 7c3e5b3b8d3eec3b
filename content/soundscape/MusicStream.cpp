#include "content/soundscape/MusicStream.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace soundscape {

namespace {

constexpr int kStepsPerBar = 8;  // eighths
constexpr int kBars = 8;
constexpr int kSectionSteps = kStepsPerBar * kBars;
constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};

struct StyleSpec {
  float bpm;
  float swing;  // share of an eighth the off-beats come late
  float level;
};
StyleSpec SpecOf(MusicStyle s) {
  return s == MusicStyle::Meadow ? StyleSpec{84, 0.14f, 0.9f} : StyleSpec{100, 0.0f, 0.85f};
}

// Progressions by scale degree, one chord a bar, played twice a section; all of them
// sit comfortably in a children's song.
const std::vector<std::vector<int>>& Progressions() {
  static const std::vector<std::vector<int>> k{
      {0, 4, 5, 3}, {0, 5, 3, 4}, {3, 0, 4, 5}, {5, 3, 0, 4}, {0, 2, 3, 4},
      {1, 4, 0, 3}, {0, 3, 1, 4}, {3, 4, 2, 5}, {0, 3, 0, 4}, {5, 1, 4, 0},
  };
  return k;
}

// Keys the music wanders between, each a near neighbour of the last (MIDI roots).
constexpr std::array<int, 5> kKeys{60, 65, 62, 67, 57};

float Hz(int midi) { return 440.0f * std::pow(2.0f, (static_cast<float>(midi) - 69) / 12.0f); }

bool IsChordTone(int degree, int chord) {
  const int d = ((degree - chord) % 7 + 7) % 7;
  return d == 0 || d == 2 || d == 4;
}

// The chord tone nearest to degree (ties go up).
int NearestChordTone(int degree, int chord) {
  for (int off = 0; off < 4; ++off) {
    if (IsChordTone(degree + off, chord)) return degree + off;
    if (IsChordTone(degree - off, chord)) return degree - off;
  }
  return degree;
}

}  // namespace

MusicStream::MusicStream(MusicStyle style, uint32_t seed) : style_(style), rng_(seed) {
  notes_.reserve(64);
  key_ = kKeys[0];
}

float MusicStream::Rand(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
int MusicStream::RandInt(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

int64_t MusicStream::SectionFrames(int sampleRate) const {
  return static_cast<int64_t>(std::llround(sampleRate * 60.0 / SpecOf(style_).bpm / 2 * kSectionSteps));
}

int MusicStream::Midi(int degree, int octaveBase) const {
  const int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  const int within = degree - oct * 7;
  return key_ + octaveBase + 12 * oct + kMajor[static_cast<size_t>(within)];
}

void MusicStream::Play(Instrument instrument, int midi, float amp, float pan, int64_t at, int64_t stop) {
  // A player never strikes twice the same: a touch of timing and weight.
  const int64_t jitter = static_cast<int64_t>(Rand(0, 0.004f) * rate_);
  notes_.emplace_back(instrument, Hz(midi), amp * Rand(0.85f, 1.0f), pan, at + jitter, stop, rate_,
                      static_cast<uint32_t>(rng_()));
}

std::vector<MusicStream::MelodyNote> MusicStream::WriteMelody() {
  // A motif is two bars of rhythm and a contour in scale steps; it is set on whatever
  // chords lie under it, landing on chord tones on the strong beats.
  struct Motif {
    std::vector<int> onsets;  // eighths within two bars
    std::vector<int> moves;   // scale steps from the previous note
  };
  const bool slow = arrangement_ == Arrangement::Bells;
  auto makeMotif = [&] {
    Motif m;
    for (int s = 0; s < 2 * kStepsPerBar - 2; ++s) {
      const bool strong = s % 4 == 0;
      const float p = slow ? (s % 2 == 0 ? (strong ? 0.9f : 0.35f) : 0.0f) : (strong ? 0.85f : s % 2 == 0 ? 0.55f : 0.3f);
      if (s == 0 || Rand(0, 1) < p) m.onsets.push_back(s);
    }
    for (size_t i = 0; i < m.onsets.size(); ++i) {
      const float r = Rand(0, 1);
      m.moves.push_back(r < 0.3f ? 1 : r < 0.6f ? -1 : r < 0.72f ? 2 : r < 0.84f ? -2 : r < 0.92f ? 0 : (RandInt(2) ? 3 : -3));
    }
    return m;
  };
  const Motif a = makeMotif();
  const Motif b = makeMotif();
  std::vector<MelodyNote> out;
  int degree = 7 + 2 * RandInt(3);  // root, third or fifth an octave up
  auto place = [&](const Motif& m, int bar0, size_t count) {
    for (size_t i = 0; i < std::min(count, m.onsets.size()); ++i) {
      const int step = bar0 * kStepsPerBar + m.onsets[i];
      const int chord = progression_[static_cast<size_t>((step / kStepsPerBar) % 4)];
      degree += m.moves[i];
      // Stay in a singable range, turning back at its edges.
      if (degree > 14) degree -= 2;
      if (degree < 4) degree += 2;
      if (m.onsets[i] % 4 == 0) degree = NearestChordTone(degree, chord);
      out.push_back({step, degree, 1});
    }
  };
  place(a, 0, a.onsets.size());
  place(a, 2, a.onsets.size());
  place(b, 4, b.onsets.size());
  place(a, 6, std::max<size_t>(1, a.onsets.size() / 2));
  // Home: the last bar rests on the chord's root, held.
  const int lastChord = progression_[3];
  out.push_back({7 * kStepsPerBar, 7 + lastChord, 6});
  for (size_t i = 0; i + 1 < out.size(); ++i) out[i].length = std::clamp(out[i + 1].step - out[i].step, 1, 4);
  return out;
}

void MusicStream::NewSection() {
  const bool first = sections_ == 0;
  ++sections_;
  if (!first && ++sectionsInKey_ >= 3 && RandInt(2) == 0) {
    key_ = kKeys[static_cast<size_t>(RandInt(static_cast<int>(kKeys.size())))];
    sectionsInKey_ = 0;
  }
  const auto& list = Progressions();
  std::vector<int> next = list[static_cast<size_t>(RandInt(static_cast<int>(list.size())))];
  while (next == progression_) next = list[static_cast<size_t>(RandInt(static_cast<int>(list.size())))];
  progression_ = next;
  if (first) {
    arrangement_ = Arrangement::Breathe;
  } else {
    Arrangement a = arrangement_;
    while (a == arrangement_) {
      const int r = RandInt(7);
      a = r < 3 ? Arrangement::MarimbaSong : r < 5 ? Arrangement::HarpSong : r < 6 ? Arrangement::Bells : Arrangement::Breathe;
    }
    arrangement_ = a;
  }
  melody_ = arrangement_ == Arrangement::Breathe ? std::vector<MelodyNote>{} : WriteMelody();
}

void MusicStream::PlayStep(int step, int64_t at) {
  const int local = step % kSectionSteps;
  if (local == 0) NewSection();
  const int bar = local / kStepsPerBar;
  const int s = local % kStepsPerBar;
  const int chord = progression_[static_cast<size_t>(bar % 4)];
  const int64_t barFrames = static_cast<int64_t>(stepFrames_ * kStepsPerBar);
  const float swing = SpecOf(style_).swing;
  if (s % 2 == 1) at += static_cast<int64_t>(stepFrames_ * swing);
  const bool breathe = arrangement_ == Arrangement::Breathe;

  // The pad holds each chord for its bar and a little into the next.
  if (s == 0 && (breathe || arrangement_ == Arrangement::Bells || arrangement_ == Arrangement::MarimbaSong)) {
    for (int t = 0; t < 3; ++t)
      Play(Instrument::Pad, Midi(chord + 2 * t, 0), breathe ? 0.05f : 0.035f, -0.4f + 0.4f * t, at,
           at + barFrames + static_cast<int64_t>(stepFrames_ / 2));
  }
  // The bass: the root on the bar, the fifth (or the root again) halfway, and on some
  // bars a step toward the next chord.
  if (s == 0) Play(Instrument::Bass, Midi(chord, -24), 0.19f, 0, at);
  if (s == 4) Play(Instrument::Bass, Midi(chord + (RandInt(3) == 0 ? 0 : 4), -24), 0.13f, 0, at);
  if (s == 6 && !breathe && RandInt(3) == 0) {
    const int nextChord = progression_[static_cast<size_t>((bar + 1) % 4)];
    Play(Instrument::Bass, Midi(nextChord + (nextChord > chord ? -1 : 1), -24), 0.09f, 0, at);
  }
  // Harp arpeggios under the quiet sections and the harp's own song.
  if (breathe || arrangement_ == Arrangement::HarpSong) {
    static constexpr std::array<int, 8> kUpDown{0, 2, 4, 7, 9, 7, 4, 2};
    const bool everyStep = breathe;
    if (everyStep || s % 2 == 0)
      Play(Instrument::Harp, Midi(chord + kUpDown[static_cast<size_t>(s)], -12), breathe ? 0.075f : 0.05f,
           s % 2 ? 0.45f : -0.35f, at);
  }
  // The melody of the section.
  const Instrument lead = arrangement_ == Arrangement::MarimbaSong ? Instrument::Marimba
                          : arrangement_ == Arrangement::HarpSong  ? Instrument::Harp
                                                                   : Instrument::Bell;
  const float leadAmp = lead == Instrument::Bell ? 0.11f : lead == Instrument::Harp ? 0.15f : 0.19f;
  for (const MelodyNote& m : melody_) {
    if (m.step != local) continue;
    Play(lead, Midi(m.degree, lead == Instrument::Bell ? 12 : 0), leadAmp * (s == 0 ? 1.0f : 0.85f), 0.15f, at);
  }
  // A marimba answers the harp's song with chord tones.
  if (arrangement_ == Arrangement::HarpSong && (s == 2 || s == 5))
    Play(Instrument::Marimba, Midi(chord + (s == 2 ? 4 : 2), -12), 0.07f, -0.4f, at);
  // A soft shaker on the off-beats keeps the songs moving.
  if ((arrangement_ == Arrangement::MarimbaSong || arrangement_ == Arrangement::HarpSong) && s % 2 == 1)
    Play(Instrument::Shaker, 60, s == 3 || s == 7 ? 0.05f : 0.03f, 0.3f, at);
  // A sparkle of bells as a section closes.
  if (local == kSectionSteps - 8 && RandInt(5) < 2) {
    for (int k = 0; k < 3; ++k)
      Play(Instrument::Bell, Midi(chord + 2 * k, 12), 0.045f, 0.5f - 0.5f * k,
           at + static_cast<int64_t>(stepFrames_ * k));
  }
}

void MusicStream::Compose(int64_t untilFrame) {
  while (true) {
    const int64_t at = static_cast<int64_t>(std::llround(static_cast<double>(nextStep_) * stepFrames_));
    if (at >= untilFrame) break;
    PlayStep(static_cast<int>(nextStep_ % (int64_t{1} << 30)), at);
    ++nextStep_;
  }
}

void MusicStream::Read(float* out, int frames, int sampleRate, int channels) {
  if (sampleRate != rate_) {
    // A new device rate: the music goes on from where it is, counted afresh.
    const double seconds = secondsPlayed();
    rate_ = std::max(1000, sampleRate);
    stepFrames_ = rate_ * 60.0 / SpecOf(style_).bpm / 2;
    clock_ = static_cast<int64_t>(seconds * rate_);
    nextStep_ = static_cast<int64_t>(std::ceil(static_cast<double>(clock_) / stepFrames_));
    notes_.clear();
  }
  // Notes start on the step they belong to, so compose a step beyond this block; swing
  // and jitter never push a note later than that.
  Compose(clock_ + frames + 1);
  mix_.assign(static_cast<size_t>(frames) * 2, 0.0f);
  for (size_t i = 0; i < notes_.size();) {
    if (notes_[i].Render(mix_.data(), clock_, frames)) {
      ++i;
    } else {
      notes_[i] = std::move(notes_.back());
      notes_.pop_back();
    }
  }
  const float level = SpecOf(style_).level;
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      float v = (channels == 1 ? 0.5f * (mix_[2 * f] + mix_[2 * f + 1]) : mix_[2 * static_cast<size_t>(f) + (c & 1)]) * level;
      // A soft knee instead of a hard edge, should chords ever pile up.
      if (std::fabs(v) > 0.6f) v = std::copysign(0.6f + 0.3f * std::tanh((std::fabs(v) - 0.6f) / 0.3f), v);
      out[static_cast<size_t>(f) * channels + c] = v;
    }
  }
  clock_ += frames;
}

}  // namespace soundscape
