// Sources on objects in a headless engine: playback on audio time, pitch, loop, pause,
// mute, one-shots, clip changes and lifetime.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace engine;
using namespace audiotest;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 50 frames a second: 960 output frames per frame at 48 kHz, 200 clip samples at 10 kHz.
    eng_ = MakeHeadlessEngine(HeadlessSettings{0.02});
    go_ = GameObject::Create("Speaker");
    source_ = go_->AddComponent<AudioSource>();
  }
  std::vector<float> LastOutput(size_t n) {
    std::vector<float> out(n);
    AudioListener::GetOutputData(out, 0);
    return out;
  }
  std::unique_ptr<Engine> eng_;
  GameObject* go_ = nullptr;
  AudioSource* source_ = nullptr;
};

TEST_F(AudioSourceTest, TimeRunsOnAudioTimeWhileTheGameIsPaused) {
  source_->clip = ClipOf(Sine(440, 2.0f, 10000), 10000);
  source_->Play();
  Time::SetTimeScale(0.0f);
  eng_->RunFrames(25);
  EXPECT_FLOAT_EQ(Time::time(), 0.0f);
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_NEAR(source_->timeSamples(), 5000, 1);
  EXPECT_NEAR(source_->time(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, PitchScalesHowFastTimeAdvances) {
  struct Case { float pitch; int expectedSamples; };
  for (const Case c : {Case{0.5f, 1000}, Case{1.0f, 2000}, Case{2.0f, 4000}}) {
    source_->clip = ClipOf(Sine(440, 2.0f, 10000), 10000);  // a new clip rewinds
    source_->pitch = c.pitch;
    source_->Play();
    eng_->RunFrames(10);
    EXPECT_NEAR(source_->timeSamples(), c.expectedSamples, 1) << c.pitch;
  }
}

TEST_F(AudioSourceTest, LoopingWrapsAndAClipThatEndsStopsAndRewinds) {
  source_->clip = ClipOf(Sine(440, 0.1f, 10000), 10000);
  source_->loop = true;
  source_->Play();
  eng_->RunFrames(13);  // 0.26 s
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_NEAR(source_->time(), 0.06f, 1e-3f);

  source_->loop = false;
  eng_->RunFrames(3);  // runs past the end of the clip
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_EQ(source_->timeSamples(), 0);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  source_->clip = ClipOf(Sine(440, 2.0f, 10000), 10000);
  source_->Play();
  eng_->RunFrames(5);
  source_->Pause();
  EXPECT_FALSE(source_->isPlaying());
  eng_->RunFrames(5);
  EXPECT_NEAR(source_->timeSamples(), 1000, 1);
  EXPECT_LT(Peak(LastOutput(960)), 1e-6f);
  source_->UnPause();
  eng_->RunFrames(5);
  EXPECT_NEAR(source_->timeSamples(), 2000, 1);
  // Play restarts; a set position is where a stopped source starts.
  source_->Stop();
  source_->SetTime(1.5f);
  source_->Play();
  EXPECT_EQ(source_->timeSamples(), 15000);
}

TEST_F(AudioSourceTest, VolumeAndMuteShapeTheOutputWhileTimeGoesOn) {
  source_->clip = ClipOf(Sine(1000, 2.0f, 48000, 0.5f), 48000);
  source_->loop = true;
  source_->Play();
  eng_->RunFrames(2);
  EXPECT_NEAR(Rms(LastOutput(960)), 0.5f / std::sqrt(2.0f), 0.01f);
  source_->volume = 0.5f;
  eng_->RunFrames(1);
  EXPECT_NEAR(Rms(LastOutput(960)), 0.25f / std::sqrt(2.0f), 0.01f);
  source_->mute = true;
  const int before = source_->timeSamples();
  eng_->RunFrames(1);
  EXPECT_LT(Peak(LastOutput(960)), 1e-6f);
  EXPECT_EQ(source_->timeSamples(), before + 960);
  EXPECT_TRUE(source_->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsMixOverAPlayingClip) {
  source_->clip = ClipOf(Sine(440, 1.0f, 48000, 0.3f), 48000);
  source_->loop = true;
  source_->Play();
  auto blip = ClipOf(Sine(2000, 0.1f, 48000, 0.3f), 48000);
  source_->PlayOneShot(blip, 0.5f);
  source_->PlayOneShot(blip, 0.5f);  // two at once add up
  eng_->RunFrames(2);
  std::vector<float> bands(1024);
  AudioListener::GetSpectrumData(bands, 0, FFTWindow::Hanning);
  const auto band = [&](float hz) { return bands[static_cast<size_t>(std::lround(hz * 2048 / 48000))]; };
  EXPECT_NEAR(band(440), 0.3f, 0.06f);
  EXPECT_NEAR(band(2000), 0.3f, 0.06f);  // 2 shots x 0.3 x 0.5
  // The shots end, the clip goes on, and `clip` never changed.
  eng_->RunFrames(6);
  AudioListener::GetSpectrumData(bands, 0, FFTWindow::Hanning);
  EXPECT_LT(band(2000), 0.01f);
  EXPECT_NEAR(band(440), 0.3f, 0.06f);
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_EQ(source_->clip->frequency(), 48000);

  // A one-shot alone counts as playing; Stop ends it.
  source_->Stop();
  source_->PlayOneShot(blip);
  EXPECT_TRUE(source_->isPlaying());
  source_->Stop();
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, ChangingOrClearingTheClipStopsIt) {
  source_->clip = ClipOf(Sine(440, 2.0f, 10000), 10000);
  source_->Play();
  eng_->RunFrames(3);
  source_->clip = ClipOf(Sine(440, 2.0f, 10000), 10000);
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_EQ(source_->timeSamples(), 0);
  source_->Play();
  source_->clip = nullptr;
  EXPECT_FALSE(source_->isPlaying());
  source_->Play();  // nothing to play
  EXPECT_FALSE(source_->isPlaying());
  eng_->RunFrames(2);
  EXPECT_LT(Peak(LastOutput(960)), 1e-6f);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingStopsTheSound) {
  source_->clip = ClipOf(Sine(440, 2.0f, 10000), 10000);
  source_->Play();
  eng_->RunFrames(2);
  go_->SetActive(false);
  EXPECT_FALSE(source_->isPlaying());
  go_->SetActive(true);
  source_->Play();
  eng_->RunFrames(2);
  EXPECT_GT(Peak(LastOutput(960)), 0.1f);
  Destroy(go_);
  eng_->RunFrames(2);
  EXPECT_LT(Peak(LastOutput(960)), 1e-6f);
}

// A looping sound whose object goes (its scene is left) falls silent over a short fade,
// through the group it played in even when that group's mixer went with the scene; a
// paused one is dropped at once. The fade leaves nothing behind in the mixer.
TEST_F(AudioSourceTest, DestroyingALoopFadesItOut) {
  auto mixer = AudioMixer::Create("Scene");
  auto group = mixer->AddGroup("Music");
  group->volume = 0.5f;
  source_->clip = ClipOf(Sine(440, 2.0f, 10000), 10000);
  source_->loop = true;
  source_->outputAudioMixerGroup = group;
  source_->Play();
  eng_->RunFrames(3);
  const float full = Peak(LastOutput(960));
  ASSERT_GT(full, 0.1f);
  Destroy(go_);
  eng_->RunFrames(1);  // the object goes at the end of the frame; then its scene's mixer
  mixer.reset();
  group.reset();
  auto& engine = eng_->System<AudioSystem>().Mixer();
  eng_->RunFrames(1);
  EXPECT_EQ(engine.FadingVoices(), 1);
  const float early = Peak(LastOutput(960));
  EXPECT_GT(early, 0.5f * full) << "cut instead of faded";
  EXPECT_LT(early, full * 1.01f) << "louder without its group";
  eng_->RunFrames(8);
  EXPECT_LT(Peak(LastOutput(960)), early);
  eng_->RunFrames(20);
  EXPECT_LT(Peak(LastOutput(960)), 1e-6f);
  EXPECT_EQ(engine.FadingVoices(), 0);

  GameObject* paused = GameObject::Create("Paused");
  auto* s = paused->AddComponent<AudioSource>();
  s->clip = ClipOf(Sine(440, 2.0f, 10000), 10000);
  s->loop = true;
  s->Play();
  eng_->RunFrames(2);
  s->Pause();
  Destroy(paused);
  eng_->RunFrames(1);
  EXPECT_EQ(engine.FadingVoices(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectWakes) {
  eng_->BeginConstruction();
  auto* go = GameObject::Create("Ambience");
  auto* s = go->AddComponent<AudioSource>();
  s->clip = ClipOf(Sine(440, 1.0f, 10000), 10000);
  s->playOnAwake = true;
  eng_->EndConstruction();
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, GroupRoutingVolumeAndAMixerParameterByName) {
  auto mixer = AudioMixer::Create("Sfx");
  auto group = mixer->AddGroup("Steps");
  float gainSeen = -1;
  mixer->ExposeParameter("StepsVolume", 1.0f, [&, g = group.get()](float v) {
    gainSeen = v;
    g->volume = v;
  });
  source_->clip = ClipOf(Sine(1000, 2.0f, 48000, 0.5f), 48000);
  source_->outputAudioMixerGroup = group;
  source_->Play();
  eng_->RunFrames(2);
  EXPECT_NEAR(Rms(LastOutput(960)), 0.5f / std::sqrt(2.0f), 0.01f);

  EXPECT_TRUE(source_->outputAudioMixerGroup->audioMixer()->SetFloat("StepsVolume", 0.25f));
  float read = 0;
  EXPECT_TRUE(mixer->GetFloat("StepsVolume", read));
  EXPECT_FLOAT_EQ(read, 0.25f);
  EXPECT_FLOAT_EQ(gainSeen, 0.25f);
  eng_->RunFrames(1);
  EXPECT_NEAR(Rms(LastOutput(960)), 0.125f / std::sqrt(2.0f), 0.01f);

  // Unknown names change nothing and say so.
  EXPECT_FALSE(mixer->SetFloat("stepsvolume", 1.0f));
  EXPECT_FALSE(mixer->GetFloat("Nope", read));
  EXPECT_FLOAT_EQ(read, 0.25f);
  EXPECT_TRUE(eng_->log().Contains("no exposed parameter \"stepsvolume\"", LogLevel::Warning));
  EXPECT_TRUE(mixer->ClearFloat("StepsVolume"));
  EXPECT_FLOAT_EQ(gainSeen, 1.0f);

  // The master group scales everything routed below it.
  mixer->Master().volume = 0.0f;
  eng_->RunFrames(1);
  EXPECT_LT(Peak(LastOutput(960)), 1e-6f);
}

}  // namespace
