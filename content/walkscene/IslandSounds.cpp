/*
 * Turns a clip's name into a synthesised sound and keeps the result for the next caller. Clip
 * looks in its map first and calls Make for a name it has not met yet. Make tries the fixed names
 * of steps, splashes, bites and breaths, then reads what is left as a species stem plus one digit
 * and takes pitch and timbre from the voice table. The name is also hashed into the seed handed to
 * the synthesiser.
 */
#include "content/walkscene/IslandSounds.h"

#include <cctype>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

namespace walkscene {

using engine::Synth;

namespace {

struct Voice {
  const char* stem;
  float size;     // formants: 1 = a large theropod
  float hz;       // the first voice's starting pitch
  float noise;
  float roughness;
};

// The voices of the species, from the hoot of the crested one to the chirp of the
// smallest runner.
const Voice kVoices[] = {
    {"Anky", 1.1f, 95, 0.35f, 0.6f},  {"Comp", 0.28f, 420, 0.2f, 0.35f}, {"Rap", 0.55f, 240, 0.3f, 0.55f},
    {"Troo", 0.3f, 460, 0.2f, 0.4f},  {"Carn", 1.4f, 80, 0.3f, 0.8f},    {"Pachy", 0.8f, 150, 0.3f, 0.45f},
    {"Para", 1.2f, 120, 0.12f, 0.2f}, {"Proto", 0.6f, 190, 0.3f, 0.5f},
};

// The 32-bit FNV-1a hash: the unsigned product wraps on overflow by design. A name gives the same
// seed in every run, and changing a clip's name changes its seed too.
uint32_t Seed(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// A growl's settings in the order its fields are written.
Synth::GrowlSettings Growl(float seconds, float startHz, float endHz, float size, float noise, float roughness,
                           float peak = 0.9f) {
  return {.seconds = seconds, .startHz = startHz, .endHz = endHz, .size = size, .noise = noise,
          .roughness = roughness, .peak = peak};
}

}  // namespace

std::shared_ptr<engine::AudioClip> IslandSounds::Clip(const std::string& field) {
  auto it = clips_.find(field);
  if (it != clips_.end()) return it->second;
  auto clip = Make(field);
  if (!clip) engine::Log::Warning("No island sound is made for \"" + field + "\"");
  // A null result is stored as well, so the next request for the same unknown name is answered
  // from the map and neither synthesised nor logged again.
  clips_[field] = clip;
  return clip;
}

std::shared_ptr<engine::AudioClip> IslandSounds::Make(const std::string& f) {
  const uint32_t seed = Seed(f);
  if (f == "Waterflush") return Synth::Splash(f, seed);
  if (f == "Smallsplash" || f == "Medsplash" || f == "Largesplash") return Synth::Splash(f, seed);
  if (f == "Smallstep") return Synth::Footstep(f, 0.2f, seed);
  if (f == "Medstep") return Synth::Footstep(f, 0.6f, seed);
  if (f == "Largestep") return Synth::Footstep(f, 1.2f, seed);
  if (f == "Bigstep") return Synth::Footstep(f, 1.6f, seed);
  if (f == "Slip") return Synth::Footstep(f, 0.12f, seed);
  if (f == "Hit_jaw" || f == "Bite") return Synth::Bite(f, seed);
  if (f == "Hit_head") return Synth::Footstep(f, 0.8f, seed);
  if (f == "Hit_tail") return Synth::Footstep(f, 0.45f, seed);
  if (f == "Chew") return Synth::Chew(f, 4, seed);
  if (f == "Swallow") return Synth::Growl(f, Growl(0.35f, 140, 90, 0.7f, 0.5f, 0.2f, 0.7f), seed);
  if (f == "Sniff1") return Synth::Growl(f, Growl(0.3f, 300, 340, 0.9f, 0.95f, 0.1f, 0.6f), seed);
  if (f == "Sniff2") return Synth::Growl(f, Growl(0.25f, 360, 420, 0.6f, 0.95f, 0.1f, 0.6f), seed);
  if (f == "Idleherb") return Synth::Growl(f, Growl(1.2f, 70, 55, 1.2f, 0.85f, 0.3f, 0.6f), seed);
  if (f == "Idlecarn") return Synth::Growl(f, Growl(1.2f, 55, 45, 1.4f, 0.8f, 0.6f, 0.6f), seed);
  for (const Voice& v : kVoices) {
    std::string stem = v.stem;
    // The name must be the stem and exactly one more character, a digit: "Rap1" passes, "Rap" and
    // "Rap12" do not. The cast is there because isdigit is undefined for a negative char.
    if (f.rfind(stem, 0) != 0 || f.size() != stem.size() + 1 || !std::isdigit(static_cast<unsigned char>(f.back())))
      continue;
    int i = f.back() - '1';
    // Each voice of a species is its own call: short barks, rising calls, long roars.
    const float lengths[] = {0.9f, 0.6f, 1.2f, 1.5f, 0.5f, 0.8f};
    const float glides[] = {0.7f, 1.15f, 0.8f, 0.65f, 1.3f, 0.9f};
    // The pitch steps up by 12% through each group of three voices. "Carn3" has i = 2, so it
    // starts at 80 * 1.24 = 99.2 Hz and glides by 0.8 to about 79 Hz over 1.2 seconds.
    float start = v.hz * (1.0f + 0.12f * static_cast<float>(i % 3));
    return Synth::Growl(f, Growl(lengths[i % 6], start, start * glides[i % 6], v.size, v.noise, v.roughness), seed);
  }
  return nullptr;
}

}  // namespace walkscene
