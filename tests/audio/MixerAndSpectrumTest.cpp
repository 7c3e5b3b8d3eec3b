// The mixing core, the listener's spectrum and the headless output device.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixerEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/NullAudioOutputDevice.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace engine;
using namespace audiotest;

// Plays sine tones of known frequency and level through the audio code and compares measurements
// of the result with values worked out from the input. The spectrum and WAV file tests run a
// headless engine, whose frames move the sound forward. The mixer tests render straight from
// AudioMixerEngine, where a voice is added and started before Render is called, and one test only
// asks the null device how many frames are due.
TEST(Spectrum, OneKilohertzPeaksInItsBand) {
  struct Case { size_t bands; FFTWindow window; int channel; };
  const Case cases[] = {{64, FFTWindow::Rectangular, 0}, {64, FFTWindow::Hanning, 1},
                        {256, FFTWindow::Hanning, 0},    {1024, FFTWindow::Rectangular, 1},
                        {1024, FFTWindow::Hanning, 0},   {8192, FFTWindow::Hanning, 1}};
  for (const Case& c : cases) {
    auto eng = MakeHeadlessEngine();
    auto* s = GameObject::Create("Tone")->AddComponent<AudioSource>();
    s->clip = ClipOf(Sine(1000, 1.0f, 48000, 0.5f), 48000);
    // The clip lasts one second; looping keeps the tone sounding however much time the frames
    // cover.
    s->loop = true;
    s->Play();
    eng->RunFrames(30);
    std::vector<float> bands(c.bands);
    AudioListener::GetSpectrumData(bands, c.channel, c.window);
    const size_t peak = static_cast<size_t>(std::max_element(bands.begin(), bands.end()) - bands.begin());
    // Band k is centred on k * 48000 / (2 * bands) Hz.
    const size_t expected = static_cast<size_t>(std::lround(1000.0 * 2 * c.bands / 48000));
    // The tone falls between two bands and the nearer one must win. With 64 bands the spacing is
    // 375 Hz and 1000 / 375 = 2.67, so band 3 peaks; with 8192 bands the position is 341.33, so
    // band 341 does.
    EXPECT_EQ(peak, expected) << c.bands << " bands";
    EXPECT_GT(bands[peak], 0.2f) << c.bands << " bands";
    // Far from the tone the spectrum is quiet (leakage only, less with the Hann window).
    const float far = bands[std::min(c.bands - 1, expected * 4)];
    // Four times the peak band lies near 4 kHz, for example band 12 of 64 at 4500 Hz. The
    // rectangular window leaks more, so its limit is ten times higher.
    EXPECT_LT(far, c.window == FFTWindow::Hanning ? 0.005f : 0.05f) << c.bands << " bands";
  }
}

TEST(Spectrum, BadRequestsReadAsSilence) {
  auto eng = MakeHeadlessEngine();
  auto* s = GameObject::Create("Tone")->AddComponent<AudioSource>();
  s->clip = ClipOf(Sine(1000, 1.0f, 48000), 48000);
  s->Play();
  eng->RunFrames(10);
  // These sizes are refused: 100 is not a power of two, and 8 and 16384 lie outside the 64 to 8192
  // range used in the test above. The 7.0 fill proves that a refused request overwrites the buffer
  // with zeros. For size 0 there is nothing to compare, so the call just has to return.
  for (size_t n : {size_t{0}, size_t{8}, size_t{100}, size_t{16384}}) {
    std::vector<float> bands(n, 7.0f);
    AudioListener::GetSpectrumData(bands, 0, FFTWindow::Hanning);
    for (float b : bands) ASSERT_EQ(b, 0.0f) << n;
  }
  std::vector<float> bands(64, 7.0f);
  AudioListener::GetSpectrumData(bands, 2, FFTWindow::Hanning);  // stereo output: no channel 2
  for (float b : bands) ASSERT_EQ(b, 0.0f);
}

TEST(Mixer, ClipsAtAnyRateAreResampledToTheOutputRate) {
  for (int rate : {8000, 10000, 22050, 44100, 48000, 96000}) {
    AudioMixerEngine mix(48000, 1);
    auto voice = std::make_shared<AudioVoice>();
    voice->clip = ClipOf(Sine(700, 1.0f, rate), rate);
    mix.AddVoice(voice);
    voice->Play();
    // Half a second from a one-second clip, so the voice cannot run out while it is measured.
    std::vector<float> out(24000);
    mix.Render(out.data(), 24000);
    EXPECT_NEAR(DominantFrequency(out, 2000, 48000), 700.0f, 1.0f) << rate;
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, so resampling must
    // preserve level as well as pitch.
    EXPECT_NEAR(Rms(std::span(out).subspan(2000, 16000)), 0.5f / std::sqrt(2.0f), 0.01f) << rate;
  }
}

TEST(Mixer, SumOfLoudSourcesIsLimitedToFullScale) {
  AudioMixerEngine mix(48000, 2);
  std::vector<std::shared_ptr<AudioVoice>> voices;
  auto clip = ClipOf(Sine(200, 0.5f, 48000, 0.9f), 48000);
  // All voices start together on the same clip, so their peaks coincide and the plain sum would
  // reach 32 * 0.9 = 28.8.
  for (int i = 0; i < 32; ++i) {
    voices.push_back(std::make_shared<AudioVoice>());
    voices.back()->clip = clip;
    mix.AddVoice(voices.back());
    voices.back()->Play();
  }
  std::vector<float> out(4800 * 2);
  mix.Render(out.data(), 4800);
  EXPECT_LE(Peak(out), 1.0f);
  // The lower bound rules out a mix that stays below full scale by being turned down too far.
  EXPECT_GT(Peak(out), 0.99f);
  // A voice whose owner is gone drops out by itself.
  voices.clear();
  // Only 0.1 s of the 0.5 s clip has been rendered, so this silence comes from the released voices
  // and not from the clip's end.
  mix.Render(out.data(), 4800);
  EXPECT_EQ(Peak(out), 0.0f);
}

TEST(NullOutput, ConsumesExactlyTheSimulatedRate) {
  NullAudioOutputDevice device(48000, 2);
  int64_t total = 0;
  // 1/60 s is not a whole number of samples; the total over a second still is.
  for (int i = 0; i < 60; ++i) total += device.FramesToRender(1.0 / 60.0);
  EXPECT_EQ(total, 48000);
  for (int i = 0; i < 600; ++i) total += device.FramesToRender(1.0 / 60.0);
  // The total runs on from the first loop: 60 + 600 calls make 11 seconds, and a single frame of
  // drift would fail.
  EXPECT_EQ(total, 48000 * 11);
  EXPECT_EQ(device.FramesToRender(0.0), 0);
  EXPECT_EQ(device.FramesToRender(-1.0), 0);
}

TEST(NullOutput, AudioOutSettingWritesWhatWasMixed) {
  const auto path = (std::filesystem::temp_directory_path() / "dino_audio_out_test.wav").string();
  // A file left by an earlier run could otherwise satisfy the checks below.
  std::filesystem::remove(path);
  {
    // The inner scope destroys the engine before the file is read back.
    auto eng = MakeHeadlessEngine(HeadlessSettings{0.02});
    AudioSettings settings;
    settings.outputWav = path;
    eng->System<AudioSystem>().Configure(settings);
    auto* s = GameObject::Create("Tone")->AddComponent<AudioSource>();
    s->clip = ClipOf(Sine(1000, 0.5f, 10000, 0.5f), 10000);
    s->Play();
    eng->RunFrames(50);  // one second: half tone, half silence
  }
  auto wav = AudioClip::LoadWav(path);
  ASSERT_NE(wav, nullptr);
  EXPECT_EQ(wav->frequency(), 48000);
  EXPECT_EQ(wav->channels(), 2);
  EXPECT_EQ(wav->samples(), 48000);
  std::vector<float> data(static_cast<size_t>(wav->samples()) * 2);
  wav->GetData(data, 0);
  std::vector<float> left(data.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = data[2 * i];
  EXPECT_NEAR(DominantFrequency(left, 1000, 48000), 1000.0f, 1.0f);
  // The tone fills frames 0 to 24000, so this range of 1000 to 21000 stays clear of both its
  // edges.
  EXPECT_NEAR(Rms(std::span(left).subspan(1000, 20000)), 0.5f / std::sqrt(2.0f), 0.01f);
  // Starts 1000 frames after the tone ends, leaving room for the resampler to settle.
  EXPECT_LT(Peak(std::span(left).subspan(25000)), 1e-3f);
}

TEST(NullOutput, UnwritableAudioOutIsLoggedAndTheGameGoesOn) {
  auto eng = MakeHeadlessEngine();
  AudioSettings settings;
  settings.outputWav = "/nonexistent-dir/out.wav";
  eng->System<AudioSystem>().Configure(settings);
  EXPECT_TRUE(eng->log().Contains("cannot write audio output", LogLevel::Error));
  // Rendering has to carry on without the file; these frames pass if nothing throws or crashes.
  eng->RunFrames(3);
}

}  // namespace
