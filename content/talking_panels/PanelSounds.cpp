/*
 * Synthesises short mono clips from lists of notes. Each public function supplies its notes and a
 * total length, and the shared synthesiser adds them into one buffer and copies that into a clip.
 */
#include "content/talking_panels/PanelSounds.h"

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace panels {

namespace {

constexpr int kRate = 22050;

struct Note {
  // Start and length are in seconds, frequency in hertz.
  float start, length, frequency, level;
};

// Sine notes with a fast attack and an exponential fall, plus a second harmonic for
// a little brightness; the sum stays well below full scale.
std::shared_ptr<engine::AudioClip> Synth(const char* name, const std::vector<Note>& notes, float seconds) {
  const int n = static_cast<int>(seconds * kRate);
  std::vector<float> data(static_cast<size_t>(n), 0.0f);
  for (const Note& note : notes) {
    const int first = static_cast<int>(note.start * kRate);
    const int count = static_cast<int>(note.length * kRate);
    // The second test cuts off a note that would run past the buffer.
    for (int i = 0; i < count && first + i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float attack = std::min(1.0f, t / 0.004f);
      // The fall scales with the note's length, leaving about 4% at its end, so stopping there
      // makes little click.
      const float env = attack * std::exp(-t / (note.length * 0.3f));
      const float w = 2 * engine::Mathf::PI * note.frequency * t;
      data[static_cast<size_t>(first + i)] += note.level * env * (std::sin(w) + 0.25f * std::sin(2 * w));
    }
  }
  auto clip = engine::AudioClip::Create(name, n, 1, kRate);
  if (clip) clip->SetData(data, 0);
  return clip;
}

}  // namespace

std::shared_ptr<engine::AudioClip> MakeClickClip() { return Synth("UIClick", {{0, 0.05f, 1400, 0.35f}}, 0.06f); }

std::shared_ptr<engine::AudioClip> MakeBuyClip() {
  // The second note enters at 0.09 s while the first sounds until 0.12 s, so they overlap briefly.
  return Synth("CoinBuy", {{0, 0.12f, 988, 0.3f}, {0.09f, 0.3f, 1319, 0.3f}}, 0.42f);
}

}  // namespace panels
