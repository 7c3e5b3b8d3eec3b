// Synthesised content sounds, and the audio lines of headless input scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioScript.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessMicrophone.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/Synth.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/script/ScriptRunner.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace engine;
using namespace audiotest;

// Checks synthesised sounds by their samples and drives the simulated microphone and audio
// expectations through script lines. The synth tests copy a clip's samples into a vector, then
// compare the vectors directly or reduce them to a peak, an RMS or a mean frequency. The script
// tests send one line at a time through a runner that knows just the audio commands, with engine
// frames run in between so that time passes, and then inspect the outcome or the recorded ring.
std::vector<float> Samples(const AudioClip& c) {
  std::vector<float> d(static_cast<size_t>(c.samples()) * c.channels());
  c.GetData(d, 0);
  return d;
}

// Mean frequency weighted by spectral magnitude: higher for brighter sounds.
float Centroid(const std::vector<float>& x) {
  constexpr size_t kBands = 1024;
  std::vector<float> w(2 * kBands, 0.0f), bands(kBands);
  double num = 0, den = 0;
  SpectrumAnalyzer a;
  // Windows of 2048 samples follow each other without overlap, and a remainder shorter than that
  // is left out. A clip shorter than one window therefore gives 0.
  for (size_t start = 0; start + w.size() <= x.size(); start += w.size()) {
    std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(start), w.size(), w.begin());
    a.Compute(w, FFTWindow::Hanning, bands);
    for (size_t k = 0; k < kBands; ++k) {
      // Band k stands for k * rate / 2048 Hz, so band 512 counts as a quarter of the sample rate.
      num += bands[k] * (k * Synth::kRate / (2.0 * kBands));
      den += bands[k];
    }
  }
  // The floor keeps silent or too short input from dividing zero by zero; the result is then 0.
  return static_cast<float>(num / std::max(den, 1e-12));
}

TEST(Synth, EverySoundIsSeededAudibleAndWithinFullScale) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<AudioClip>(uint32_t)> make;
    // False for the sounds whose lambda drops the seed; for them a different seed is not expected
    // to change anything.
    bool seeded;
  };
  const Case cases[] = {
      {"growl", [](uint32_t s) { return Synth::Growl("g", {}, s); }, true},
      {"roar", [](uint32_t s) { return Synth::Roar("r", 1.0f, s); }, true},
      {"step", [](uint32_t s) { return Synth::Footstep("f", 1.0f, s); }, true},
      {"splash", [](uint32_t s) { return Synth::Splash("s", s); }, true},
      {"bite", [](uint32_t s) { return Synth::Bite("b", s); }, true},
      {"chew", [](uint32_t s) { return Synth::Chew("c", 4, s); }, true},
      {"bubble", [](uint32_t s) { return Synth::Bubble("u", s); }, true},
      {"explosion", [](uint32_t s) { return Synth::Explosion("e", s); }, true},
      {"click", [](uint32_t) { return Synth::Click("k"); }, false},
      {"blip", [](uint32_t) { return Synth::Blip("p", 1200.0f); }, false},
      {"chime", [](uint32_t) { return Synth::Chime("h"); }, false},
      {"coin", [](uint32_t) { return Synth::Coin("o"); }, false},
  };
  for (const Case& c : cases) {
    // Two clips from the same seed must match sample for sample, while the third, from another
    // seed, must differ if the sound is seeded.
    auto a = c.make(1), b = c.make(1), other = c.make(2);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->frequency(), Synth::kRate) << c.name;
    EXPECT_EQ(a->channels(), 1) << c.name;
    const auto sa = Samples(*a);
    EXPECT_EQ(sa, Samples(*b)) << c.name << " is not deterministic";
    if (c.seeded) {
      EXPECT_NE(sa, Samples(*other)) << c.name << " ignores its seed";
    }
    EXPECT_LE(Peak(sa), 0.9f + 1e-6f) << c.name;
    EXPECT_GT(Rms(sa), 0.02f) << c.name;
    for (float v : sa) ASSERT_TRUE(std::isfinite(v)) << c.name;
    // Sounds fade out instead of ending on a click.
    EXPECT_LT(std::fabs(sa.back()), 0.05f) << c.name;
  }
}

TEST(Synth, BiggerAnimalsSoundDeeperAndLonger) {
  // Both sizes use seed 5, so the size argument is the only input that differs besides the name.
  const auto small = Synth::Roar("small", 0.3f, 5), big = Synth::Roar("big", 2.0f, 5);
  // The large roar must be at least 20 percent lower in mean frequency; for the footsteps below,
  // any drop is enough.
  EXPECT_LT(Centroid(Samples(*big)), 0.8f * Centroid(Samples(*small)));
  EXPECT_GT(big->length(), small->length());
  const auto light = Synth::Footstep("light", 0.2f, 5), heavy = Synth::Footstep("heavy", 2.0f, 5);
  EXPECT_LT(Centroid(Samples(*heavy)), Centroid(Samples(*light)));
  EXPECT_GT(heavy->length(), light->length());
}

// Runs one script line with only the audio commands registered.
struct AudioLines {
  // The commands are registered after the runner is built, so the runner has to look them up in
  // this registry when a line runs.
  explicit AudioLines(Engine& engine) : runner(engine, registry) { RegisterAudioScriptCommands(registry); }
  ScriptOutcome Run(const std::string& line) { return runner.RunText(line, "audio.txt"); }
  // Must stay declared before runner: members are constructed in this order, and runner is given a
  // reference to it.
  ScriptRegistry registry;
  ScriptRunner runner;
};

TEST(AudioScript, MicCommandsFeedTheSimulatedMicrophoneFromNow) {
  const auto path = (std::filesystem::temp_directory_path() / "dino script mic.wav").string();
  ClipOf(Sine(400, 1.0f, 10000, 0.5f), 10000)->SaveWav(path);
  auto eng = MakeHeadlessEngine(HeadlessSettings{0.02});
  AudioLines lines(*eng);
  // A ring of 10 s at 10 kHz holds 100000 samples. The test records 2.5 s, so it never wraps and
  // sample index / 10000 is the time in seconds.
  auto clip = Microphone::Start("", true, 10, 10000);
  eng->RunFrames(50);  // 1 s of nothing
  auto r = lines.Run("mic \"" + path + "\"");  // a file name with a space, quoted
  EXPECT_TRUE(r.ok) << r.message;
  // 25 frames of 0.02 s are 0.5 s, which puts the tone in samples 10000 to 15000.
  eng->RunFrames(25);
  r = lines.Run("  mic-silence 0.25 ");  // cuts the sound short
  EXPECT_TRUE(r.ok) << r.message;
  // The 0.25 s of silence covers samples 15000 to 17500, and the remaining frames record what
  // follows it.
  eng->RunFrames(50);
  std::vector<float> ring(static_cast<size_t>(clip->samples()));
  clip->GetData(ring, 0);
  EXPECT_LT(Peak(std::span(ring).subspan(0, 10000)), 1e-6f);
  // The file's sine of amplitude 0.5 has an RMS near 0.354, so 0.3 demands tone through nearly the
  // whole range.
  EXPECT_GT(Rms(std::span(ring).subspan(10000, 5000)), 0.3f);
  EXPECT_LT(Peak(std::span(ring).subspan(15000, 2500)), 1e-6f);
  EXPECT_GT(Rms(std::span(ring).subspan(17500, 2500)), 0.3f);  // the rest of the file
}

TEST(AudioScript, ExpectAudioPlayingNamesTheObject) {
  auto eng = MakeHeadlessEngine();
  AudioLines lines(*eng);
  auto* go = GameObject::Create("Dino");
  // The command must look past the first source on the object, because only the second one will
  // play.
  go->AddComponent<AudioSource>();  // a silent one first
  auto* voice = go->AddComponent<AudioSource>();
  auto r = lines.Run("expect-audio-playing Dino");
  EXPECT_EQ(r.failure, ScriptFailure::ExpectationFailed);
  EXPECT_NE(r.message.find("nothing plays on \"Dino\""), std::string::npos);
  voice->clip = ClipOf(Sine(400, 1.0f, 10000), 10000);
  voice->Play();
  eng->RunFrames(2);
  r = lines.Run("expect-audio-playing Dino");
  EXPECT_TRUE(r.ok) << r.message;
  r = lines.Run("expect-audio-playing \"Dino\"");
  EXPECT_TRUE(r.ok) << r.message;
  // An object that does not exist counts as a failed expectation, not as a malformed line.
  r = lines.Run("expect-audio-playing Nobody");
  EXPECT_EQ(r.failure, ScriptFailure::ExpectationFailed);
}

TEST(AudioScript, BadLinesAreReportedAndOthersLeftAlone) {
  auto eng = MakeHeadlessEngine();
  AudioLines lines(*eng);
  using F = ScriptFailure;
  struct Case { const char* line; F failure; };
  // A malformed line is BadLine, while a well-formed one that cannot be carried out, such as a
  // missing file, is GameError. Command names match as whole words, so "microphone" is not taken
  // for "mic". A duration must be a complete, non-negative number: "2s" is refused for its
  // trailing letter, but quotes around 0.5 are accepted.
  const Case cases[] = {
      {"tap 10 10", F::UnknownCommand},  {"microphone x", F::UnknownCommand},
      {"mic", F::BadLine},               {"mic /no/such/file.wav", F::GameError},
      {"mic-silence", F::BadLine},       {"mic-silence abc", F::BadLine},
      {"mic-silence -1", F::BadLine},    {"mic-silence 2s", F::BadLine},
      {"mic-silence 0.5", F::None},      {"mic-silence \"0.5\"", F::None},
      {"mic \"\"", F::BadLine},          {"mic a.wav b.wav", F::BadLine},
  };
  for (const Case& c : cases) {
    const auto r = lines.Run(c.line);
    EXPECT_EQ(r.failure, c.failure) << c.line << ": " << r.message;
    EXPECT_EQ(r.ok, c.failure == F::None) << c.line;
    if (!r.ok) {
      // A failure has to name the script and line it came from.
      EXPECT_NE(r.message.find("audio.txt:1: "), std::string::npos) << c.line;
    }
  }
  AudioSettings none;
  // With the microphone switched off, a line that is valid in itself fails as GameError.
  none.microphone = false;
  eng->System<AudioSystem>().Configure(none);
  EXPECT_EQ(lines.Run("mic-silence 1").failure, F::GameError);
}

}  // namespace
