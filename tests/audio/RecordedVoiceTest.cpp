// A spoken sentence (espeak-ng) goes the way the talking dinosaur's voice goes: into
// the simulated microphone at 10 kHz, cut into a 10 kHz clip, played through each voice
// group to the output file. Statistics of the result stand in for listening; the files
// stay in the build folder (voices/<name>.wav) for a real listen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessMicrophone.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/VoiceEffect.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace engine;
using namespace audiotest;

namespace fs = std::filesystem;

constexpr int kMicRate = 10000;
constexpr int kOutRate = 48000;

// Median fundamental over voiced 40 ms frames, by autocorrelation in 50..500 Hz.
float MedianPitch(const std::vector<float>& x, int rate) {
  const size_t frame = static_cast<size_t>(rate * 0.04);
  const int minLag = rate / 500, maxLag = rate / 50;
  const float loudest = Peak(x);
  std::vector<float> f0;
  for (size_t start = 0; start + frame + maxLag < x.size(); start += frame) {
    std::span<const float> w(x.data() + start, frame + maxLag);
    if (Rms(w) < 0.08f * loudest) continue;
    const auto [lag, value] = AutocorrelationPeak(w, minLag, maxLag, 1);
    if (value > 0.5f) f0.push_back(static_cast<float>(rate) / lag);
  }
  if (f0.size() < 5) return 0;
  std::nth_element(f0.begin(), f0.begin() + f0.size() / 2, f0.end());
  return f0[f0.size() / 2];
}

struct VoiceRun {
  std::vector<float> left;  // output, left channel
  float speechSeconds = 0;
};

class RecordedVoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::path(DINO_BINARY_DIR) / "voices";
    fs::create_directories(dir_);
    speech_ = (dir_ / "speech.wav").string();
    const std::string command = "espeak-ng -w '" + speech_ +
                                "' 'Hello little dinosaur, can you say what I say? Lets go to the lake.'"
                                " > /dev/null 2>&1";
    available_ = std::system(command.c_str()) == 0 && fs::exists(speech_);
  }

  // Records the sentence through the microphone, then plays the cut segment through a
  // voice group into <name>.wav.
  VoiceRun Run(const std::string& name) {
    const std::string outPath = (dir_ / (name + ".wav")).string();
    float speechSeconds = 0;
    {
      auto eng = MakeHeadlessEngine(HeadlessSettings{0.02});
      AudioSettings settings;
      settings.outputWav = outPath;
      settings.microphoneWav = speech_;
      settings.microphoneStartSeconds = 0.2;
      eng->System<AudioSystem>().Configure(settings);
      auto ring = Microphone::Start("", true, 20, kMicRate);
      auto speechClip = AudioClip::LoadWav(speech_);
      speechSeconds = speechClip->length();
      eng->RunFrames(static_cast<int>((speechSeconds + 0.6f) * 50));
      // The repeated voice: the recorded segment copied into a 10 kHz clip.
      const int end = Microphone::GetPosition("");
      std::vector<float> segment(static_cast<size_t>(end));
      ring->GetData(segment, 0);
      auto voice = AudioClip::Create("audio", ring->samples(), 1, 10000);
      voice->SetData(segment, 0);
      auto mixer = VoiceMixer::Create();
      auto* source = GameObject::Create("Dino")->AddComponent<AudioSource>();
      source->clip = voice;
      source->outputAudioMixerGroup = mixer->FindGroup(name);
      source->Play();
      eng->RunFrames(static_cast<int>(segment.size() * 50 / kMicRate));
      source->Stop();
      eng->RunFrames(150);  // tails
    }
    VoiceRun run;
    run.speechSeconds = speechSeconds;
    auto out = AudioClip::LoadWav(outPath);
    std::vector<float> data(static_cast<size_t>(out->samples()) * 2);
    out->GetData(data, 0);
    // Only the playback half: skip the recording time, which was silent output.
    const size_t skip = static_cast<size_t>((speechSeconds + 0.6f) * kOutRate);
    for (size_t i = skip; i < data.size() / 2; ++i) run.left.push_back(data[2 * i]);
    return run;
  }

  static inline fs::path dir_;
  static inline std::string speech_;
  static inline bool available_ = false;
};

TEST_F(RecordedVoice, EachVoiceIsAudibleCleanAndChangedAsMeant) {
  if (!available_) GTEST_SKIP() << "espeak-ng is not installed";
  const VoiceRun plain = Run("Common");
  const float plainRms = Rms(plain.left);
  const float plainPitch = MedianPitch(plain.left, kOutRate);
  ASSERT_GT(plainRms, 0.02f);
  ASSERT_GT(plainPitch, 60.0f);
  const size_t speechEnd = static_cast<size_t>((plain.speechSeconds + 0.25f) * kOutRate);
  const float plainTail = Rms(std::span(plain.left).subspan(speechEnd, kOutRate / 2));

  struct Expect {
    const char* name;
    float pitchRatio;  // 0 = not a pitch voice
    bool rings;        // a tail after the speech ends
  };
  auto st = [](float s) { return std::pow(2.0f, s / 12.0f); };
  const Expect cases[] = {{"Robot", 0, false},   {"Zombie", 1 / st(3), false}, {"Child", st(6), false},
                          {"Deep", 1 / st(5), false}, {"Giant", 1 / st(10), true}, {"Echo", 0, true},
                          {"Ghost", 0, true},    {"Cave", 0, true},          {"Chipmunk", 2.0f, false}};
  for (const Expect& e : cases) {
    const VoiceRun run = Run(e.name);
    const float rms = Rms(run.left);
    // Loud enough to hear, not so loud that it distorts against the plain voice.
    EXPECT_GT(rms, 0.4f * plainRms) << e.name;
    EXPECT_LT(rms, 2.5f * plainRms) << e.name;
    const auto clipped = std::count_if(run.left.begin(), run.left.end(), [](float v) { return std::fabs(v) > 0.99f; });
    EXPECT_LT(static_cast<double>(clipped) / run.left.size(), 1e-3) << e.name;
    if (e.pitchRatio > 0) {
      const float pitch = MedianPitch(run.left, kOutRate);
      EXPECT_NEAR(pitch / plainPitch, e.pitchRatio, 0.1f * e.pitchRatio)
          << e.name << ": " << pitch << " Hz against " << plainPitch << " Hz";
    }
    const float tail = Rms(std::span(run.left).subspan(speechEnd, kOutRate / 2));
    if (e.rings) {
      EXPECT_GT(tail, std::max(0.05f * rms, 10 * plainTail)) << e.name;
    }
  }
}

}  // namespace
