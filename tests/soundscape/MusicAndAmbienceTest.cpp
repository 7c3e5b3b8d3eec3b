// The music and the ambience as streams: a few minutes of music never clip, never fall
// silent and never play a section again; each ambience layer sounds where it should in
// the spectrum and is silent when its level is 0; the levels follow weather and hour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "content/soundscape/AmbienceStream.h"
#include "content/soundscape/MusicStream.h"
#include "content/soundscape/Soundscape.h"
#include "content/weather/WeatherSky.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SpectrumAnalyzer.h"

namespace {

using namespace soundscape;

constexpr int kRate = 24000;

// Renders seconds of a stream in mixer-sized blocks; returns interleaved stereo.
std::vector<float> Render(engine::AudioStream& s, double seconds, int rate = kRate) {
  std::vector<float> out(static_cast<size_t>(seconds * rate) * 2);
  const int total = static_cast<int>(out.size() / 2);
  for (int at = 0; at < total; at += 512) {
    const int n = std::min(512, total - at);
    s.Read(out.data() + static_cast<size_t>(at) * 2, n, rate, 2);
  }
  return out;
}

std::vector<float> Left(const std::vector<float>& stereo) {
  std::vector<float> l(stereo.size() / 2);
  for (size_t i = 0; i < l.size(); ++i) l[i] = stereo[2 * i];
  return l;
}

float Rms(const float* x, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(x[i]) * x[i];
  return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

// Magnitude spectrum (4096 bands) of n samples from `from`, averaged over 8192-sample
// windows: what is played, whatever the exact timing of each note.
std::vector<float> Spectrum(const std::vector<float>& x, size_t from, size_t n) {
  constexpr size_t kWindow = 8192;
  engine::SpectrumAnalyzer analyzer;
  std::vector<float> sum(kWindow / 2, 0.0f), bands(kWindow / 2);
  for (size_t at = from; at + kWindow <= from + n && at + kWindow <= x.size(); at += kWindow / 2) {
    analyzer.Compute(std::span<const float>(x.data() + at, kWindow), engine::FFTWindow::Hanning, bands);
    for (size_t k = 0; k < bands.size(); ++k) sum[k] += bands[k];
  }
  return sum;
}

float Similarity(const std::vector<float>& a, const std::vector<float>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    ab += a[k] * b[k];
    aa += a[k] * a[k];
    bb += b[k] * b[k];
  }
  return aa > 0 && bb > 0 ? static_cast<float>(ab / std::sqrt(aa * bb)) : 0.0f;
}

// Share of the energy between lo and hi Hz.
float BandShare(const std::vector<float>& spectrum, float lo, float hi, int rate = kRate) {
  double in = 0, all = 0;
  const double hzPerBand = static_cast<double>(rate) / (2.0 * static_cast<double>(spectrum.size()));
  for (size_t k = 0; k < spectrum.size(); ++k) {
    const double e = static_cast<double>(spectrum[k]) * spectrum[k];
    all += e;
    const double hz = static_cast<double>(k) * hzPerBand;
    if (hz >= lo && hz < hi) in += e;
  }
  return all > 0 ? static_cast<float>(in / all) : 0.0f;
}

TEST(Music, AFewMinutesNeverClipNeverFallSilentAndNeverPlayASectionAgain) {
  for (MusicStyle style : {MusicStyle::Meadow, MusicStyle::Menu}) {
    SCOPED_TRACE(style == MusicStyle::Meadow ? "meadow" : "menu");
    MusicStream music(style, 11);
    const std::vector<float> stereo = Render(music, 200);
    const std::vector<float> left = Left(stereo);
    float peak = 0;
    for (float v : stereo) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.9f) << "clips";
    EXPECT_GT(peak, 0.1f) << "too quiet to hear";
    // No stretch of two seconds falls silent (quietest below -40 dB).
    for (size_t at = 0; at + 2 * kRate <= left.size(); at += kRate) {
      ASSERT_GT(Rms(left.data() + at, 2 * kRate), 0.01f) << "silent at " << at / kRate << " s";
    }
    EXPECT_GE(music.sectionsStarted(), 7);

    // Sections by what they play, bar by bar: none comes back the same. (The check
    // itself tells a repeat: a section against itself scores 1.)
    const size_t section = static_cast<size_t>(music.SectionFrames(kRate));
    const size_t bar = section / 8;
    std::vector<std::vector<std::vector<float>>> bars;
    for (size_t s = 0; (s + 1) * section <= left.size(); ++s) {
      bars.emplace_back();
      for (size_t b = 0; b < 8; ++b) bars.back().push_back(Spectrum(left, s * section + b * bar, bar));
    }
    ASSERT_GE(bars.size(), 6u);
    float most = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
      for (size_t j = i + 1; j < bars.size(); ++j) {
        float mean = 0;
        for (size_t b = 0; b < 8; ++b) mean += Similarity(bars[i][b], bars[j][b]) / 8;
        most = std::max(most, mean);
        EXPECT_LT(mean, 0.8f) << "section " << j << " sounds like section " << i;
      }
    }
    std::printf("most alike sections: %.2f\n", most);
  }
}

TEST(Music, TheSameSeedPlaysTheSameAndAnotherSeedAnotherTune) {
  MusicStream a(MusicStyle::Meadow, 5), b(MusicStyle::Meadow, 5), c(MusicStyle::Meadow, 6);
  const auto x = Render(a, 30), y = Render(b, 30), z = Render(c, 30);
  EXPECT_EQ(x, y);
  EXPECT_NE(x, z);
}

// One layer at full level, every other silent: where its sound lies.
struct LayerCase {
  const char* name;
  AmbienceLayer layer;
  float lo, hi;      // the band that must carry most of the energy
  float share;       // at least this share
};

TEST(Ambience, EachLayerSoundsInItsOwnBandAndNothingSoundsAtLevelZero) {
  const LayerCase cases[] = {
      {"birds", AmbienceLayer::Birds, 1800, 6500, 0.8f},
      {"crickets", AmbienceLayer::Crickets, 3800, 5400, 0.8f},
      {"wind", AmbienceLayer::Wind, 80, 1500, 0.8f},
      {"water", AmbienceLayer::Water, 150, 2500, 0.7f},
      {"rain", AmbienceLayer::Rain, 900, 9000, 0.7f},
  };
  const auto dir = std::filesystem::path(DINO_BINARY_DIR) / "soundscape";
  std::filesystem::create_directories(dir);
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    AmbienceStream s(3);
    s.SetLevel(c.layer, 1);
    const auto stereo = Render(s, 20);
    const auto left = Left(stereo);
    // After the fade-in.
    const size_t from = 5 * kRate;
    EXPECT_GT(Rms(left.data() + from, left.size() - from), 0.003f) << "not heard";
    float peak = 0;
    for (float v : stereo) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.5f);
    EXPECT_GT(BandShare(Spectrum(left, from, left.size() - from), c.lo, c.hi), c.share);
    auto clip = engine::AudioClip::Create(c.name, static_cast<int>(left.size()), 1, kRate);
    clip->SetData(left, 0);
    clip->SaveWav((dir / (std::string("ambience-") + c.name + ".wav")).string());

    // Faded out, it is gone.
    s.SetLevel(c.layer, 0);
    const auto after = Left(Render(s, 25));
    EXPECT_LT(Rms(after.data() + 20 * kRate, 5 * kRate), 1e-4f) << "still heard";
  }
}

TEST(Ambience, ThunderRollsLowAfterTheFlashAndDiesAway) {
  AmbienceStream s(9);
  s.Thunder(1);
  const auto left = Left(Render(s, 14));
  // Nothing before the delay's shortest; a low roll within the first few seconds.
  EXPECT_LT(Rms(left.data(), static_cast<size_t>(0.35 * kRate)), 1e-5f);
  EXPECT_GT(Rms(left.data(), 5 * kRate), 0.01f);
  EXPECT_GT(BandShare(Spectrum(left, 0, 5 * kRate), 0, 250), 0.8f);
  EXPECT_LT(Rms(left.data() + 13 * kRate, kRate), 1e-4f);
}

TEST(Ambience, TheLevelsFollowWeatherSeasonHourAndThePond) {
  using L = AmbienceLayer;
  struct Case {
    const char* what;
    int weather;
    bool winter;
    float hours;
    float pond;
    std::vector<L> heard;   // above 0.25
    std::vector<L> silent;  // 0
  };
  const Case cases[] = {
      {"clear morning", 0, false, 7, 0, {L::Birds}, {L::Crickets, L::Rain, L::Water}},
      {"clear noon", 0, false, 12, 0, {L::Birds}, {L::Crickets, L::Rain}},
      {"clear night", 0, false, 23, 0, {L::Crickets}, {L::Birds, L::Rain}},
      {"just before dawn", 0, false, 3, 0, {L::Crickets}, {L::Birds}},
      {"rain by day", 5, false, 12, 0, {L::Rain}, {L::Birds, L::Crickets}},
      {"rain by night", 5, false, 22, 0, {L::Rain}, {L::Birds, L::Crickets}},
      {"storm", 6, false, 12, 0, {L::Rain, L::Wind}, {L::Birds, L::Crickets}},
      {"drizzle", 10, false, 12, 0, {L::Rain}, {L::Birds}},
      {"drizzle by night", 10, false, 1, 0, {L::Rain}, {L::Crickets}},
      {"winter rain falls as snow", 5, true, 12, 0, {}, {L::Rain, L::Crickets}},
      {"blizzard", 9, true, 12, 0, {L::Wind}, {L::Rain, L::Crickets}},
      {"by the pond", 0, false, 12, 1, {L::Water, L::Birds}, {L::Rain}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AmbienceScene scene;
    scene.weather = &content::Preset(c.weather);
    scene.winter = c.winter;
    scene.hours = c.hours;
    scene.pondProximity = c.pond;
    const auto levels = AmbienceLevels(scene);
    for (L l : c.heard) EXPECT_GT(levels[static_cast<size_t>(l)], 0.25f) << static_cast<int>(l);
    for (L l : c.silent) EXPECT_EQ(levels[static_cast<size_t>(l)], 0.0f) << static_cast<int>(l);
    for (float v : levels) EXPECT_TRUE(v >= 0 && v <= 1);
  }
  // Wind rises with the weather.
  AmbienceScene calm, storm;
  calm.weather = &content::Preset(0);
  storm.weather = &content::Preset(6);
  EXPECT_GT(AmbienceLevels(storm)[static_cast<size_t>(L::Wind)], AmbienceLevels(calm)[static_cast<size_t>(L::Wind)] + 0.4f);
}

}  // namespace
