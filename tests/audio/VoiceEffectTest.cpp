// The ten voices: a known signal through each voice group of the voice mixer comes out
// with the change that voice is meant to make, measured on the output.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerEngine.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/FreeverbReverb.h"
#include "engine/audio/PitchShifter.h"
#include "engine/audio/VoiceEffect.h"
#include "engine/audio/VoiceMixer.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace engine;
using namespace audiotest;

constexpr int kRate = 48000;

struct Rendered {
  std::vector<float> out;  // interleaved
  int channels = 1;
  std::vector<float> Channel(int c) const {
    std::vector<float> m(out.size() / channels);
    for (size_t i = 0; i < m.size(); ++i) m[i] = out[i * channels + c];
    return m;
  }
};

Rendered RenderThrough(const std::string& group, const std::shared_ptr<AudioClip>& clip, float seconds,
                       int channels = 1, float level = VoiceEffect::kDefaultLevel) {
  AudioMixerEngine mix(kRate, channels);
  auto mixer = VoiceMixer::Create();
  EXPECT_TRUE(mixer->SetFloat(group + "Volume", level));
  auto voice = std::make_shared<AudioVoice>();
  voice->clip = clip;
  voice->outputGroup = mixer->FindGroup(group);
  EXPECT_NE(voice->outputGroup, nullptr) << group;
  mix.AddVoice(voice);
  voice->Play();
  Rendered r;
  r.channels = channels;
  const int frames = static_cast<int>(seconds * kRate);
  r.out.resize(static_cast<size_t>(frames) * channels);
  // Frame-sized pieces, as the game renders.
  for (int done = 0; done < frames;) {
    const int n = std::min(800, frames - done);
    mix.Render(r.out.data() + static_cast<size_t>(done) * channels, n);
    done += n;
  }
  return r;
}

float BandLevel(std::span<const float> x, size_t start, float hz) {
  constexpr size_t kBands = 4096;
  std::vector<float> w(2 * kBands, 0.0f);
  for (size_t i = 0; i < w.size() && start + i < x.size(); ++i) w[i] = x[start + i];
  std::vector<float> bands(kBands);
  SpectrumAnalyzer a;
  a.Compute(w, FFTWindow::Hanning, bands);
  const size_t k = static_cast<size_t>(std::lround(hz * 2 * kBands / kRate));
  return std::max({bands[k - 1], bands[k], bands[k + 1]});
}

// Spread (standard deviation, Hz) of the frequency read from successive rising zero
// crossings: near 0 for a steady tone, large for a wavering one.
float FrequencyWobble(std::span<const float> x) {
  std::vector<double> crossings;
  for (size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
  }
  std::vector<double> f;
  for (size_t i = 1; i < crossings.size(); ++i) f.push_back(kRate / (crossings[i] - crossings[i - 1]));
  if (f.size() < 2) return 0;
  double mean = 0, var = 0;
  for (double v : f) mean += v;
  mean /= f.size();
  for (double v : f) var += (v - mean) * (v - mean);
  return static_cast<float>(std::sqrt(var / f.size()));
}

std::vector<float> NoiseBurst(float seconds, float total, uint32_t seed = 7) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  std::vector<float> x(static_cast<size_t>(total * kRate), 0.0f);
  for (size_t i = 0; i < static_cast<size_t>(seconds * kRate); ++i) x[i] = d(rng);
  return x;
}

// Level of what rings on from `from` to `to` seconds, against the level of the input.
// The plain voice reads exactly 0 here; 0.02 (about -34 dB) is a tail anyone hears.
float TailRatio(const std::vector<float>& out, float from, float to, float inputRms) {
  std::span<const float> s(out);
  return Rms(s.subspan(static_cast<size_t>(from * kRate), static_cast<size_t>((to - from) * kRate))) / inputRms;
}

constexpr float kTone = 440.0f;
const size_t kSteady = static_cast<size_t>(0.8f * kRate);  // past every latency

float Semitones(float s) { return std::pow(2.0f, s / 12.0f); }

struct EffectCase {
  const char* name;
  std::function<void(const std::string&)> check;
};

void ExpectPitch(const std::string& name, float ratio) {
  const auto r = RenderThrough(name, ClipOf(Sine(kTone, 2.0f, kRate), kRate), 1.3f);
  const float f = DominantFrequency(r.out, kSteady, kRate);
  EXPECT_NEAR(f / kTone, ratio, ratio * 0.015f) << name << " measured " << f << " Hz";
}

void ExpectTail(const std::string& name, float minRatio) {
  const auto burst = NoiseBurst(0.2f, 0.2f);
  const auto r = RenderThrough(name, ClipOf(burst, kRate), 1.2f);
  EXPECT_GT(TailRatio(r.out, 0.5f, 1.0f, Rms(burst)), minRatio) << name;
}

const EffectCase kCases[] = {
    {"Common",
     [](const std::string& n) {
       const auto in = Sine(kTone, 1.0f, kRate);
       const auto r = RenderThrough(n, ClipOf(in, kRate), 1.2f);
       EXPECT_NEAR(DominantFrequency(r.out, 4000, kRate), kTone, 1.0f);
       EXPECT_NEAR(Rms(std::span(r.out).subspan(1000, 40000)), Rms(in), Rms(in) * 0.03f);
       // Nothing rings after the voice ends.
       EXPECT_LT(Peak(std::span(r.out).subspan(static_cast<size_t>(1.05 * kRate))), 1e-4f);
     }},
    {"Robot",
     [](const std::string& n) {
       // Ring modulation at 100 Hz turns 440 Hz into 340 and 540 Hz sidebands.
       const auto r = RenderThrough(n, ClipOf(Sine(kTone, 1.0f, kRate), kRate), 1.0f);
       const float carrier = BandLevel(r.out, 8000, kTone);
       EXPECT_GT(BandLevel(r.out, 8000, 340.0f), 0.3f * carrier);
       EXPECT_GT(BandLevel(r.out, 8000, 540.0f), 0.3f * carrier);
     }},
    {"Zombie",
     [](const std::string& n) {
       ExpectPitch(n, 1.0f / Semitones(3.0f));
       // Driven hard: odd harmonics of the lowered tone appear.
       const auto r = RenderThrough(n, ClipOf(Sine(kTone, 2.0f, kRate), kRate), 1.3f);
       const float f = kTone / Semitones(3.0f);
       EXPECT_GT(BandLevel(r.out, kSteady, 3 * f), 0.05f * BandLevel(r.out, kSteady, f));
     }},
    {"Child", [](const std::string& n) { ExpectPitch(n, Semitones(6.0f)); }},
    {"Deep", [](const std::string& n) { ExpectPitch(n, 1.0f / Semitones(5.0f)); }},
    {"Giant",
     [](const std::string& n) {
       ExpectPitch(n, 1.0f / Semitones(10.0f));
       ExpectTail(n, 0.01f);
     }},
    {"Echo",
     [](const std::string& n) {
       const auto r = RenderThrough(n, ClipOf(NoiseBurst(0.05f, 0.05f), kRate), 1.5f);
       const auto [lag, value] = AutocorrelationPeak(r.out, kRate / 20, kRate * 6 / 10);
       EXPECT_NEAR(lag, static_cast<int>(0.3f * kRate), kRate / 500) << "echo delay in samples";
       EXPECT_GT(value, 0.2f);
     }},
    {"Ghost",
     [](const std::string& n) {
       const auto r = RenderThrough(n, ClipOf(Sine(kTone, 2.0f, kRate), kRate), 2.0f);
       EXPECT_GT(FrequencyWobble(std::span(r.out).subspan(kSteady, kRate)), 4.0f);
       ExpectTail(n, 0.02f);
     }},
    {"Cave",
     [](const std::string& n) {
       ExpectTail(n, 0.02f);
       // A reverberation, not a discrete echo: no strong repeat in the tail.
       const auto r = RenderThrough(n, ClipOf(NoiseBurst(0.05f, 0.05f), kRate), 1.5f);
       EXPECT_LT(AutocorrelationPeak(r.out, kRate / 5, kRate * 6 / 10).second, 0.2f);
     }},
    {"Chipmunk", [](const std::string& n) { ExpectPitch(n, 2.0f); }},
};

class VoiceEffectChange : public ::testing::TestWithParam<EffectCase> {};

TEST_P(VoiceEffectChange, MakesItsChangeAtTheDefaultLevel) { GetParam().check(GetParam().name); }

INSTANTIATE_TEST_SUITE_P(TenVoices, VoiceEffectChange, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoiceEffect, EveryVoiceDiffersFromThePlainOne) {
  // A vowel-like tone stack: each voice must change it audibly.
  std::vector<float> in(static_cast<size_t>(1.0f * kRate));
  for (size_t i = 0; i < in.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    in[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 180 * t) +
                               0.15 * std::sin(2 * std::numbers::pi * 720 * t) +
                               0.08 * std::sin(2 * std::numbers::pi * 2200 * t));
  }
  const auto plain = RenderThrough("Common", ClipOf(in, kRate), 1.2f).out;
  for (int k = 1; k < 10; ++k) {
    const std::string name = VoiceEffect::Name(static_cast<VoiceEffectKind>(k));
    const auto out = RenderThrough(name, ClipOf(in, kRate), 1.2f).out;
    double diff = 0, ref = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      diff += (out[i] - plain[i]) * (out[i] - plain[i]);
      ref += plain[i] * plain[i];
    }
    EXPECT_GT(diff / ref, 0.1) << name;
    EXPECT_LE(Peak(out), 1.0f) << name;
  }
}

TEST(VoiceEffect, LevelParameterByNameChangesTheEffect) {
  // Chipmunk: 7 semitones up at level 0, 17 at level 10.
  const auto clip = ClipOf(Sine(kTone, 2.0f, kRate), kRate);
  const float low = DominantFrequency(RenderThrough("Chipmunk", clip, 1.3f, 1, 0.0f).out, kSteady, kRate);
  const float high = DominantFrequency(RenderThrough("Chipmunk", clip, 1.3f, 1, 10.0f).out, kSteady, kRate);
  EXPECT_NEAR(low / kTone, Semitones(7.0f), 0.03f);
  EXPECT_NEAR(high / kTone, Semitones(17.0f), 0.06f);

  // Echo: more feedback with the level, so the second repeat is louder.
  const auto burst = ClipOf(NoiseBurst(0.05f, 0.05f), kRate);
  auto secondRepeat = [&](float level) {
    const auto out = RenderThrough("Echo", burst, 1.0f, 1, level).out;
    return Rms(std::span(out).subspan(static_cast<size_t>(0.6f * kRate), kRate / 20));
  };
  EXPECT_GT(secondRepeat(10.0f), 1.5f * secondRepeat(1.0f));
}

TEST(VoiceEffect, TenKilohertzVoiceOnStereoOutputIsShiftedInBothChannels) {
  // The repeated voice is a 10 kHz clip played on a 48 kHz stereo device.
  const auto clip = ClipOf(Sine(kTone, 2.0f, 10000), 10000);
  const auto r = RenderThrough("Chipmunk", clip, 1.3f, 2);
  for (int c = 0; c < 2; ++c) {
    EXPECT_NEAR(DominantFrequency(r.Channel(c), kSteady, kRate), 2 * kTone, 2 * kTone * 0.015f) << c;
  }
}

TEST(VoiceEffect, PitchShiftedVoiceIsNotCutShortAtItsEnd) {
  // SoundTouch holds audio back; the group flushes it when the voice stops, so the end
  // of the utterance is heard after the clip ends.
  const auto r = RenderThrough("Child", ClipOf(Sine(kTone, 0.5f, kRate), kRate), 1.0f);
  const auto tail = std::span(r.out).subspan(static_cast<size_t>(0.5f * kRate), kRate / 20);
  EXPECT_GT(Rms(tail), 0.05f);
}

TEST(VoiceEffect, SlowerTempoLengthensSpeechWithoutChangingItsPitch) {
  // The slowed giant: 1 s of tone at tempo 0.8 should last 1.25 s and stay at 440 Hz.
  PitchShifter shifter;
  shifter.SetTempo(0.8f);
  constexpr int kBlock = 480;
  shifter.Prepare(kRate, 1, kBlock);
  const auto tone = Sine(kTone, 1.0f, kRate);
  std::vector<float> out;
  std::vector<float> block(kBlock);
  for (int b = 0; b < 2 * kRate / kBlock; ++b) {
    const size_t at = static_cast<size_t>(b) * kBlock;
    for (int i = 0; i < kBlock; ++i) block[i] = at + i < tone.size() ? tone[at + i] : 0.0f;
    if (at == tone.size()) shifter.EndOfInput();  // the group does this when its input stops
    shifter.Process(block.data(), kBlock);
    out.insert(out.end(), block.begin(), block.end());
  }
  const auto loud = [](float v) { return std::fabs(v) > 0.25f; };
  const auto first = std::find_if(out.begin(), out.end(), loud);
  const auto last = std::find_if(out.rbegin(), out.rend(), loud);
  const float seconds = static_cast<float>((out.rend() - last) - (first - out.begin())) / kRate;
  EXPECT_NEAR(seconds, 1.25f, 0.03f);
  EXPECT_NEAR(DominantFrequency(out, static_cast<size_t>(first - out.begin()) + 4800, kRate), kTone, 3.0f);
}

TEST(VoiceEffect, ReverbDoesNotDependOnHowTheStreamIsCut) {
  // At 48 kHz the reverb works on pairs of frames; a pair split across two blocks (odd
  // block sizes, as 44.1 kHz at 60 frames a second gives) must sound the same.
  const auto burst = NoiseBurst(0.05f, 0.3f);
  std::vector<float> stereo(burst.size() * 2);
  for (size_t i = 0; i < burst.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = burst[i];
  auto run = [&](std::initializer_list<int> pattern) {
    FreeverbReverb reverb;
    reverb.Prepare(kRate, 2);
    reverb.SetRoomSize(0.8f);
    std::vector<float> data = stereo;
    size_t frame = 0;
    for (auto it = pattern.begin(); frame < burst.size(); ++it) {
      if (it == pattern.end()) it = pattern.begin();
      const int n = std::min<int>(*it, static_cast<int>(burst.size() - frame));
      reverb.Process(data.data() + frame * 2, n);
      frame += static_cast<size_t>(n);
    }
    return data;
  };
  const auto whole = run({static_cast<int>(burst.size())});
  for (const auto& cut : {run({1}), run({735}), run({3, 512, 7})}) {
    ASSERT_EQ(cut.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(cut[i], whole[i], 1e-6f) << i;
  }
  // And the tail is really there.
  EXPECT_GT(Rms(std::span(whole).subspan(static_cast<size_t>(0.1f * kRate) * 2)), 0.01f);
}

TEST(VoiceEffect, NamesMapBothWays) {
  for (int k = 0; k < 10; ++k) {
    const auto kind = static_cast<VoiceEffectKind>(k);
    EXPECT_EQ(VoiceEffect::FromName(VoiceEffect::Name(kind)), kind);
  }
  EXPECT_FALSE(VoiceEffect::FromName("child").has_value());
  EXPECT_FALSE(VoiceEffect::FromName("").has_value());
}

}  // namespace
