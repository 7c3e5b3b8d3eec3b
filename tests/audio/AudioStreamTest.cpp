// Sound made while it plays: a source with a stream is asked for exactly the blocks the
// mixer renders, goes through its group like a clip, holds still while paused, and a
// group that glides its volume fades without a step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerEngine.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace engine;
using namespace audiotest;

// A ramp that counts the frames it was asked for: sample k of the stream is k * 1e-5
// (left) and its negative (right), so where each block came from can be read back.
class CountingStream : public AudioStream {
 public:
  int64_t frames = 0;
  int lastRate = 0, lastChannels = 0;
  void Read(float* out, int n, int rate, int channels) override {
    lastRate = rate;
    lastChannels = channels;
    for (int f = 0; f < n; ++f) {
      const float v = static_cast<float>(frames + f) * 1e-5f;
      for (int c = 0; c < channels; ++c) out[f * channels + c] = c == 0 ? v : -v;
    }
    frames += n;
  }
};

// A steady level, to watch gains against.
class ConstantStream : public AudioStream {
 public:
  void Read(float* out, int n, int, int channels) override {
    for (int i = 0; i < n * channels; ++i) out[i] = 0.5f;
  }
};

TEST(AudioStream, ASourcePlaysItsStreamBlockByBlockThroughItsGroupAndHoldsStillWhilePaused) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{0.02});
  auto stream = std::make_shared<CountingStream>();
  auto mixer = AudioMixer::Create("Scene");
  auto group = mixer->AddGroup("Music");
  group->volume = 0.5f;
  auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
  source->stream = stream;
  source->outputAudioMixerGroup = group;
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  eng->RunFrames(5);
  // Asked for what was rendered and no more, at the output's format.
  EXPECT_EQ(stream->frames, eng->System<AudioSystem>().Mixer().FramesRendered());
  EXPECT_EQ(stream->lastRate, 48000);
  EXPECT_EQ(stream->lastChannels, 2);
  // The last output frame is the stream's last frame at the group's volume, channels kept apart.
  std::vector<float> left(1), right(1);
  AudioListener::GetOutputData(left, 0);
  AudioListener::GetOutputData(right, 1);
  const float expected = static_cast<float>(stream->frames - 1) * 1e-5f * 0.5f;
  EXPECT_NEAR(left[0], expected, 1e-6f);
  EXPECT_NEAR(right[0], -expected, 1e-6f);

  // Paused, the stream is not asked and the output is silent; it goes on where it was.
  source->Pause();
  const int64_t held = stream->frames;
  eng->RunFrames(3);
  EXPECT_EQ(stream->frames, held);
  std::vector<float> tail(960);
  AudioListener::GetOutputData(tail, 0);
  EXPECT_LT(Peak(tail), 1e-7f);
  source->UnPause();
  eng->RunFrames(1);
  EXPECT_EQ(stream->frames, held + 960);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST(AudioStream, VolumeChangesOfAStreamAndOfAGlidingGroupFadeWithoutAStep) {
  struct Case {
    const char* what;
    bool viaGroup;
  };
  for (const Case& c : {Case{"source volume", false}, Case{"gliding group", true}}) {
    SCOPED_TRACE(c.what);
    AudioMixerEngine engine(48000, 1);
    auto mixer = AudioMixer::Create("Scene");
    auto group = mixer->AddGroup("Ambience");
    group->glideVolume = true;
    auto voice = std::make_shared<AudioVoice>();
    voice->stream = std::make_shared<ConstantStream>();
    voice->outputGroup = group;
    engine.AddVoice(voice);
    voice->Play();
    std::vector<float> block(AudioMixerEngine::kBlockFrames);
    engine.Render(block.data(), static_cast<int>(block.size()));
    EXPECT_NEAR(block.back(), 0.5f, 1e-6f);

    // Silenced in one go: the block falls along a straight line to nothing.
    if (c.viaGroup) group->volume = 0;
    else voice->volume = 0;
    engine.Render(block.data(), static_cast<int>(block.size()));
    float largestStep = std::fabs(block[0] - 0.5f);
    for (size_t i = 1; i < block.size(); ++i) largestStep = std::max(largestStep, std::fabs(block[i] - block[i - 1]));
    EXPECT_LT(largestStep, 0.5f / 400) << "a click";
    EXPECT_NEAR(block[block.size() / 2], 0.25f, 0.01f);
    EXPECT_NEAR(block.back(), 0.0f, 1e-6f);
    engine.Render(block.data(), static_cast<int>(block.size()));
    EXPECT_LT(Peak(block), 1e-7f);
  }
}

}  // namespace
