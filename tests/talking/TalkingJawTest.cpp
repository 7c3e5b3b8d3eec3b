// The jaw speaks with the repeated voice: a voice of known syllables opens it once a
// syllable, as wide as the syllable is loud, and shuts it in the pauses.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "talking/TalkingJaw.h"

using namespace engine;

namespace {

struct Syllable {
  float start, end, loudness;
};

// A hummed voice at 10 kHz: each syllable a vowel-like buzz that swells and fades.
std::shared_ptr<AudioClip> Voice(const std::vector<Syllable>& syllables, float seconds) {
  const int rate = 10000;
  const int n = static_cast<int>(seconds * rate);
  std::vector<float> data(static_cast<size_t>(n), 0.0f);
  for (const Syllable& s : syllables)
    for (int i = static_cast<int>(s.start * rate); i < static_cast<int>(s.end * rate) && i < n; ++i) {
      float t = static_cast<float>(i) / rate;
      float u = (t - s.start) / (s.end - s.start);
      float swell = std::sin(3.14159265f * u);
      float buzz = std::sin(2 * 3.14159265f * 180 * t) + 0.5f * std::sin(2 * 3.14159265f * 720 * t);
      data[i] = 0.5f * s.loudness * swell * buzz;
    }
  // A little room noise under it all.
  uint32_t seed = 7;
  for (float& v : data) {
    seed = seed * 1664525u + 1013904223u;
    v += 0.004f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
  }
  auto clip = AudioClip::Create("voice", n, 1, rate);
  clip->SetData(data, 0);
  return clip;
}

TEST(TalkingJaw, OpensOncePerSyllableAsWideAsItIsLoudAndShutsInThePauses) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0});
  const std::vector<Syllable> syllables = {{0.10f, 0.34f, 1.0f}, {0.52f, 0.72f, 0.45f}, {0.95f, 1.25f, 0.9f}};
  auto* dino = GameObject::Create("Dino");
  auto* jawBone = GameObject::Create("jaw", dino->transform());
  auto* source = dino->AddComponent<AudioSource>();
  auto* jaw = dino->AddComponent<TalkingJaw>();
  jaw->voice = source;
  jaw->jaw = jawBone->transform();
  source->clip = Voice(syllables, 1.6f);
  source->Play();

  struct Sample {
    float t, opening, degrees;
  };
  std::vector<Sample> seen;
  for (int frame = 0; frame < 120; ++frame) {
    eng->Step();
    float t = source->isPlaying() ? source->time() : 1.6f + frame / 60.0f;
    float degrees = jawBone->transform()->localEulerAngles().x;
    if (degrees > 180) degrees -= 360;
    seen.push_back({t, jaw->opening(), degrees});
  }
  auto around = [&](float t) {
    const Sample* best = &seen.front();
    for (const Sample& s : seen)
      if (std::fabs(s.t - t) < std::fabs(best->t - t)) best = &s;
    return *best;
  };
  // Wide in the middle of each syllable, the quiet one less wide; shut between them.
  float peaks[3];
  for (int i = 0; i < 3; ++i) {
    peaks[i] = around((syllables[i].start + syllables[i].end) * 0.5f).opening;
    EXPECT_GT(peaks[i], 0.4f) << "syllable " << i;
  }
  EXPECT_LT(peaks[1], peaks[0]);
  EXPECT_LT(peaks[1], peaks[2]);
  for (float pause : {0.05f, 0.43f, 0.84f, 1.4f}) EXPECT_LT(around(pause).opening, 0.15f) << "pause at " << pause;
  // Exactly three openings.
  int openings = 0;
  bool open = false;
  for (const Sample& s : seen) {
    if (!open && s.opening > 0.35f) ++openings, open = true;
    if (open && s.opening < 0.15f) open = false;
  }
  EXPECT_EQ(openings, 3);
  // The bone turns by the opening, and is left shut once the voice is over.
  for (const Sample& s : seen) EXPECT_NEAR(s.degrees, jaw->maxDegrees * s.opening, 0.5f);
  EXPECT_NEAR(seen.back().degrees, 0.0f, 0.01f);
}

TEST(TalkingJaw, TheEnvelopeIsTheVoicesLoudnessScaledToItsPeak) {
  auto clip = Voice({{0.2f, 0.4f, 1.0f}}, 0.6f);
  std::vector<float> env = TalkingJaw::Envelope(*clip);
  ASSERT_EQ(env.size(), 30u) << "one value per 20 ms";
  float peak = *std::max_element(env.begin(), env.end());
  EXPECT_FLOAT_EQ(peak, 1.0f);
  EXPECT_LT(env[2], 0.05f) << "silence before";
  EXPECT_GT(env[15], 0.8f) << "the middle of the syllable";
  EXPECT_LT(env[27], 0.05f) << "silence after";
}

}  // namespace
