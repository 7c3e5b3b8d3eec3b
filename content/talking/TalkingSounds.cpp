#include "content/talking/TalkingSounds.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

namespace outdoor {

using engine::AudioClip;
using engine::Synth;
using ClipPtr = std::shared_ptr<AudioClip>;

namespace {

// A few sounds laid over each other on one track, for performances made of several
// noises (a stomp is steps and a growl). Every piece is at the synth's rate and mono.
class Track {
 public:
  explicit Track(float seconds) : samples_(static_cast<size_t>(seconds * Synth::kRate), 0.0f) {}
  void Add(const ClipPtr& clip, float atSeconds, float gain = 1.0f) {
    if (!clip) return;
    std::vector<float> piece(static_cast<size_t>(clip->samples()) * static_cast<size_t>(clip->channels()));
    clip->GetData(piece, 0);
    size_t at = static_cast<size_t>(std::max(0.0f, atSeconds) * Synth::kRate);
    for (size_t i = 0; i < piece.size(); i += static_cast<size_t>(clip->channels())) {
      size_t j = at + i / static_cast<size_t>(clip->channels());
      if (j >= samples_.size()) break;
      samples_[j] += piece[i] * gain;
    }
  }
  ClipPtr Make(std::string name, float peak = 0.85f) const {
    ClipPtr clip = AudioClip::Create(std::move(name), static_cast<int>(samples_.size()), 1, Synth::kRate);
    clip->SetData(std::span<const float>(samples_), 0);
    Synth::Normalize(*clip, peak);
    return clip;
  }

 private:
  std::vector<float> samples_;
};

Synth::GrowlSettings Growl(float seconds, float startHz, float endHz, float size, float noise, float roughness,
                           float peak = 0.8f) {
  Synth::GrowlSettings g;
  g.seconds = seconds;
  g.startHz = startHz;
  g.endHz = endHz;
  g.size = size;
  g.noise = noise;
  g.roughness = roughness;
  g.peak = peak;
  return g;
}

}  // namespace

TalkingSounds MakeTalkingSounds(content::DinoSpecies species) {
  const bool small = species == content::DinoSpecies::Raptor;
  // Pitch and body size of the voice: the raptor is a lighter, higher animal.
  const float size = small ? 0.45f : 1.1f;
  const float hz = small ? 2.2f : 1.0f;
  const uint32_t seed = small ? 400 : 100;
  TalkingSounds s;

  // Head: an annoyed snort and grumble. Belly: a huffing chuckle that rises.
  s.touch.push_back(Synth::Growl("touchHead", Growl(0.9f, 150 * hz, 95 * hz, size, 0.35f, 0.6f), seed + 1));
  {
    Track t(1.2f);
    for (int i = 0; i < 3; ++i)
      t.Add(Synth::Growl("huff", Growl(0.28f, (130 + 25 * i) * hz, (150 + 25 * i) * hz, size, 0.45f, 0.3f), seed + 2 + i),
            0.32f * i);
    s.touch.push_back(t.Make("touchBelly"));
  }
  // Feet: the foot comes down hard and the dinosaur yelps.
  for (int side = 0; side < 2; ++side) {
    Track t(1.1f);
    t.Add(Synth::Footstep("step", small ? 0.3f : 1.0f, seed + 10 + side), 0.0f);
    t.Add(Synth::Growl("yelp", Growl(0.6f, (190 + 20 * side) * hz, (120 + 10 * side) * hz, size, 0.2f, 0.4f),
                       seed + 12 + side),
          0.25f, 0.8f);
    s.touch.push_back(t.Make(side == 0 ? "touchFeet1" : "touchFeet2"));
  }
  // Turns: a questioning growl, rising to the left and falling to the right.
  s.touch.push_back(Synth::Growl("turnLeft", Growl(1.0f, 85 * hz, 130 * hz, size, 0.25f, 0.5f), seed + 20));
  s.touch.push_back(Synth::Growl("turnRight", Growl(1.0f, 130 * hz, 85 * hz, size, 0.25f, 0.5f), seed + 21));
  // Entry: the big hello roar.
  s.touch.push_back(Synth::Roar("enterRoar", size, seed + 30));

  // The reaction clips swing up first and the sound fits the peak of the motion; the
  // foot's sound comes as the lifted foot lands.
  s.touchDelay = {0.25f, 0.3f, 0.45f, 0.45f, 0.35f, 0.35f};

  // 1 Roar.
  s.bigActions.push_back(Synth::Roar("ActionRoar", size * 1.15f, seed + 40));
  // 2 Stomp: four heavy steps under a growl.
  {
    Track t(2.6f);
    for (int i = 0; i < 4; ++i) t.Add(Synth::Footstep("stomp", small ? 0.4f : 1.3f, seed + 50 + i), 0.3f + 0.5f * i);
    t.Add(Synth::Growl("stompGrowl", Growl(2.0f, 100 * hz, 80 * hz, size, 0.3f, 0.7f), seed + 55), 0.2f, 0.7f);
    s.bigActions.push_back(t.Make("ActionStomp"));
  }
  // 3 Sleep: slow snores, breath in and out.
  {
    Track t(7.5f);
    for (int i = 0; i < 3; ++i) {
      t.Add(Synth::Growl("snoreIn", Growl(1.0f, 55 * hz, 48 * hz, size * 1.3f, 0.85f, 0.9f), seed + 60 + i),
            0.8f + 2.2f * i);
      t.Add(Synth::Growl("snoreOut", Growl(0.8f, 45 * hz, 40 * hz, size * 1.3f, 0.95f, 0.2f), seed + 70 + i),
            1.9f + 2.2f * i, 0.5f);
    }
    s.bigActions.push_back(t.Make("ActionSleep", 0.6f));
  }
  // 4 Charge: running steps and a battle growl.
  {
    Track t(3.4f);
    for (int i = 0; i < 10; ++i) t.Add(Synth::Footstep("run", small ? 0.3f : 1.0f, seed + 80 + i), 0.1f + 0.32f * i, 0.8f);
    t.Add(Synth::Growl("chargeGrowl", Growl(1.6f, 120 * hz, 75 * hz, size, 0.35f, 0.8f), seed + 95), 0.5f);
    s.bigActions.push_back(t.Make("ActionCharge"));
  }
  // 5 Eat (a snap and chewing) or, for the raptor, the hunt (a hiss, a lunge, a bite).
  {
    Track t(3.0f);
    if (small) {
      t.Add(Synth::Growl("hiss", Growl(0.9f, 260, 220, size, 0.8f, 0.3f), seed + 100), 0.0f, 0.7f);
      t.Add(Synth::Bite("bite", seed + 101), 1.1f);
      t.Add(Synth::Growl("shriek", Growl(0.7f, 420, 300, size, 0.2f, 0.5f), seed + 102), 1.3f, 0.8f);
    } else {
      t.Add(Synth::Bite("bite", seed + 100), 0.3f);
      t.Add(Synth::Chew("chew", 6, seed + 101), 0.8f, 0.8f);
      t.Add(Synth::Growl("content", Growl(0.8f, 90, 80, size, 0.5f, 0.3f), seed + 102), 2.1f, 0.5f);
    }
    s.bigActions.push_back(t.Make(small ? "ActionHunt" : "ActionEat"));
  }
  return s;
}

}  // namespace outdoor
