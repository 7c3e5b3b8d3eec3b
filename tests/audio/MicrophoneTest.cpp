// Microphones: the simulated one fills a ring-buffer clip sample-exactly on the
// simulated clock; no device at all is a normal case; the desktop device opens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessMicrophone.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/NullAudioOutputDevice.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace engine;
using namespace audiotest;

constexpr int kRate = 10000;

// Every sample distinct, so an off-by-one anywhere shows.
std::vector<float> Ramp(size_t n) {
  std::vector<float> r(n);
  for (size_t k = 0; k < n; ++k) r[k] = static_cast<float>(k + 1) / 100000.0f;
  return r;
}

std::string WriteWav(const std::string& name, const std::vector<float>& mono, int rate) {
  const auto path = (std::filesystem::temp_directory_path() / name).string();
  auto clip = ClipOf(mono, rate);
  EXPECT_TRUE(clip->SaveWav(path));
  return path;
}

TEST(Microphone, RingBufferPositionAdvancesSampleExactlyAndWraps) {
  auto eng = MakeHeadlessEngine();  // 60 frames a second: 166.67 samples a frame
  ASSERT_EQ(Microphone::devices(), std::vector<std::string>{"Headless Microphone"});
  auto clip = Microphone::Start("", true, 1, kRate);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "Microphone");
  EXPECT_EQ(clip->samples(), kRate);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), kRate);
  EXPECT_TRUE(Microphone::IsRecording(""));
  EXPECT_TRUE(Microphone::IsRecording("Headless Microphone"));
  for (int frames : {1, 2, 59, 60, 70, 119, 120, 125}) {
    while (eng->time().frameCount < frames) eng->Step();
    const int64_t captured = static_cast<int64_t>(frames) * kRate / 60;  // floor(t * f)
    EXPECT_EQ(Microphone::GetPosition(""), captured % kRate) << frames << " frames";
  }
}

TEST(Microphone, FedSoundLandsAtItsSamplesAcrossTheSeam) {
  auto eng = MakeHeadlessEngine();
  const auto ramp = Ramp(30000);
  eng->System<AudioSystem>().Headless()->Feed(ramp, kRate, 0.25);  // from sample 2500
  auto clip = Microphone::Start("", true, 1, kRate);
  eng->RunFrames(150);  // 2.5 s: 25000 samples, position 5000
  ASSERT_EQ(Microphone::GetPosition(""), 5000);
  // The ring holds the last second: slot i was written at absolute sample 20000 + i
  // before the position and 10000 + i after it.
  std::vector<float> ring(kRate);
  clip->GetData(ring, 0);
  for (int i = 0; i < kRate; ++i) {
    const int absolute = i < 5000 ? 20000 + i : 10000 + i;
    ASSERT_EQ(ring[static_cast<size_t>(i)], ramp[static_cast<size_t>(absolute - 2500)]) << i;
  }
  // Reading the 256 samples before the position works across the seam too.
  eng->RunFrames(30);  // position 0 after exactly 3 s
  ASSERT_EQ(Microphone::GetPosition(""), 0);
  std::vector<float> window(256);
  clip->GetData(window, Microphone::GetPosition("") - 256);
  EXPECT_EQ(window.back(), ramp[29999 - 2500]);
  EXPECT_EQ(window.front(), ramp[29744 - 2500]);
}

TEST(Microphone, MicSettingFeedsAWavFromTheGivenTime) {
  const auto path = WriteWav("dino_mic_feed.wav", Sine(500, 0.5f, kRate, 0.5f), kRate);
  auto eng = MakeHeadlessEngine(HeadlessSettings{0.02});
  AudioSettings settings;
  settings.microphoneWav = path;
  settings.microphoneStartSeconds = 1.0;
  eng->System<AudioSystem>().Configure(settings);
  auto clip = Microphone::Start("", true, 5, kRate);
  eng->RunFrames(100);  // 2 s
  std::vector<float> ring(static_cast<size_t>(clip->samples()));
  clip->GetData(ring, 0);
  EXPECT_LT(Peak(std::span(ring).subspan(0, 10000)), 1e-4f);              // before 1 s
  EXPECT_NEAR(Rms(std::span(ring).subspan(10000, 5000)), 0.5f / std::sqrt(2.0f), 0.01f);
  EXPECT_LT(Peak(std::span(ring).subspan(15001, 4999)), 1e-4f);           // after it ends
  EXPECT_NEAR(DominantFrequency(std::span(ring).subspan(10000, 5000), 0, kRate), 500.0f, 2.0f);
}

TEST(Microphone, OtherRatesAreResampledAndTestsCanFeedSilence) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{0.02});
  auto* mic = eng->System<AudioSystem>().Headless();
  mic->Feed(Sine(300, 2.0f, 44100, 0.5f), 44100, 0.0);
  mic->FeedSilence(0.5, 1.0);  // a later feed wins where they overlap
  auto clip = Microphone::Start("", false, 2, kRate);
  eng->RunFrames(100);
  std::vector<float> ring(static_cast<size_t>(clip->samples()));
  clip->GetData(ring, 0);
  EXPECT_NEAR(DominantFrequency(std::span(ring).subspan(0, 9000), 0, kRate), 300.0f, 2.0f);
  EXPECT_LT(Peak(std::span(ring).subspan(10001, 4998)), 1e-6f);
  EXPECT_GT(Peak(std::span(ring).subspan(15001, 4999)), 0.45f);
}

// The room: the microphone hears the game's own sound, later and quieter, on top of
// the voice it was fed; with the room off (the default) it hears the voice alone.
TEST(Microphone, TheRoomHearsTheSpeakerLateAndQuieterOverTheVoice) {
  for (float gain : {0.0f, 0.5f}) {
    SCOPED_TRACE(gain);
    auto eng = MakeHeadlessEngine(HeadlessSettings{0.02});
    auto* mic = eng->System<AudioSystem>().Headless();
    mic->HearOutput(gain, 0.1);
    mic->Feed(std::vector<float>(static_cast<size_t>(kRate), 0.2f), kRate, 0.0);  // a steady "voice"
    auto clip = Microphone::Start("", false, 2, kRate);
    eng->RunFrames(25);  // half a second of quiet game
    auto* speaker = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    speaker->clip = ClipOf(Sine(1000, 1.0f, 48000, 0.4f), 48000);
    speaker->Play();
    eng->RunFrames(50);
    std::vector<float> ring(static_cast<size_t>(clip->samples()));
    clip->GetData(ring, 0);
    // Before the speaker plays, and until its sound reaches the microphone: the voice.
    for (size_t i = 0; i < 5900; ++i) ASSERT_FLOAT_EQ(ring[i], 0.2f) << i;
    // After: the voice and the tone at the room's gain (mono of the stereo output).
    std::vector<float> heard(ring.begin() + 6200, ring.begin() + 9800);
    for (float& v : heard) v -= 0.2f;
    EXPECT_NEAR(Peak(heard), 0.4f * gain, 0.01f);
    if (gain > 0) EXPECT_NEAR(DominantFrequency(heard, 0, kRate), 1000.0f, 5.0f);
  }
}

TEST(Microphone, WithoutLoopTheRecordingStopsWhenTheClipIsFull) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{0.02});
  auto* mic = eng->System<AudioSystem>().Headless();
  const auto ramp = Ramp(30000);
  mic->Feed(ramp, kRate, 0.0);
  auto clip = Microphone::Start("", false, 1, kRate);
  eng->RunFrames(49);
  EXPECT_TRUE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 9800);
  eng->RunFrames(2);
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 0);
  std::vector<float> all(kRate);
  clip->GetData(all, 0);
  EXPECT_EQ(all.front(), ramp[0]);
  EXPECT_EQ(all.back(), ramp[9999]);  // not overwritten by later input
}

TEST(Microphone, EndStopsAndAFreshStartBeginsAtZero) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{0.02});
  Microphone::Start("", true, 1, kRate);
  eng->RunFrames(10);
  EXPECT_EQ(Microphone::GetPosition(""), 2000);
  Microphone::End("");
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 0);
  auto clip = Microphone::Start("Headless Microphone", true, 1, kRate);
  ASSERT_NE(clip, nullptr);
  eng->RunFrames(1);
  EXPECT_EQ(Microphone::GetPosition(""), 200);
}

TEST(Microphone, BadRequestsAreRefusedWithALogLine) {
  auto eng = MakeHeadlessEngine();
  EXPECT_EQ(Microphone::Start("Nope", true, 1, kRate), nullptr);
  EXPECT_TRUE(eng->log().Contains("no microphone named \"Nope\"", LogLevel::Warning));
  EXPECT_EQ(Microphone::Start("", true, 0, kRate), nullptr);
  EXPECT_EQ(Microphone::Start("", true, 1, 0), nullptr);
  EXPECT_EQ(Microphone::Start("", true, 1, -10000), nullptr);
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_FALSE(Microphone::IsRecording("Nope"));
  EXPECT_EQ(Microphone::GetPosition("Nope"), 0);
}

TEST(Microphone, NoDeviceAtAllIsAnEmptyListAndNothingRecords) {
  auto eng = MakeHeadlessEngine();
  AudioSettings settings;
  settings.microphone = false;
  eng->System<AudioSystem>().Configure(settings);
  EXPECT_TRUE(Microphone::devices().empty());
  EXPECT_EQ(eng->System<AudioSystem>().Headless(), nullptr);
  EXPECT_EQ(Microphone::Start("", true, 20, kRate), nullptr);
  EXPECT_TRUE(eng->log().Contains("no microphone to record from", LogLevel::Warning));
  eng->RunFrames(5);
  EXPECT_FALSE(Microphone::IsRecording(""));
  EXPECT_EQ(Microphone::GetPosition(""), 0);
  Microphone::End("");  // harmless
}

TEST(DesktopAudio, DevicesOpenOnTheDummyDriver) {
  // Real SDL devices without a sound card: the dummy driver plays into nothing and
  // captures silence at the rate asked for.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto eng = MakeHeadlessEngine();
  AudioSettings settings;
  settings.devices = AudioSettings::Devices::Desktop;
  eng->System<AudioSystem>().Configure(settings);
  EXPECT_EQ(eng->System<AudioSystem>().Headless(), nullptr);
  // The sound goes to SDL, not to the headless stand-in.
  EXPECT_EQ(dynamic_cast<NullAudioOutputDevice*>(&eng->System<AudioSystem>().Output()), nullptr);
  const auto names = Microphone::devices();
  if (names.empty()) GTEST_SKIP() << "this SDL has no capture on the dummy driver";
  auto clip = Microphone::Start(names.front(), true, 2, kRate);
  ASSERT_NE(clip, nullptr);
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    eng->Step();
  }
  EXPECT_TRUE(Microphone::IsRecording(names.front()));
  EXPECT_GT(Microphone::GetPosition(names.front()), 0);
  Microphone::End(names.front());
}

}  // namespace
