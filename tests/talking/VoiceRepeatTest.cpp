// The voice repeat machine on the headless microphone: listening starts on speech,
// keeps half a second of pre-roll, ends after silence or the time limit, and plays
// the segment back in order, also when it wraps the ring.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessMicrophone.h"
#include "engine/audio/Microphone.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Permission.h"
#include "talking/RepeatStateMachine.h"

using namespace engine;

namespace {

constexpr int kRate = 10000;

// A voiced burst: a 220 Hz buzz with harmonics, loud enough to cross the threshold.
std::vector<float> Voice(double seconds, float amplitude = 0.5f) {
  std::vector<float> s(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    s[i] = amplitude * static_cast<float>(0.6 * std::sin(2 * M_PI * 220 * t) + 0.3 * std::sin(2 * M_PI * 440 * t) +
                                          0.1 * std::sin(2 * M_PI * 660 * t));
  }
  return s;
}

class VoiceRepeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = MakeHeadlessEngine();
    eng->System<PermissionSystem>().Grant(Permission::Microphone);
    mic = eng->System<AudioSystem>().Headless();
    ASSERT_NE(mic, nullptr);
    GameObject* go = GameObject::Create("Dino");
    listen = go->AddComponent<AudioSource>();
    play = go->AddComponent<AudioSource>();
    machine = go->AddComponent<RepeatStateMachine>();
    machine->AudioSouceListen = listen;
    machine->AudioSoucePlay = play;
    eng->Step();
  }

  // Runs until the state is `s` or `limit` seconds passed; returns the seconds it took.
  double RunUntil(RepeatStates s, double limit) {
    double start = eng->time().unscaledTime;
    while (machine->currentState() != s && eng->time().unscaledTime - start < limit) eng->Step();
    return eng->time().unscaledTime - start;
  }

  void EnterIdle() {
    machine->currentState(RepeatStates::Idle);
    ASSERT_EQ(machine->currentState(), RepeatStates::Idle);
    ASSERT_TRUE(Microphone::IsRecording(""));
  }

  std::unique_ptr<Engine> eng;
  HeadlessMicrophone* mic = nullptr;
  AudioSource* listen = nullptr;
  AudioSource* play = nullptr;
  RepeatStateMachine* machine = nullptr;
};

TEST_F(VoiceRepeatTest, IdleListenSpeakIdleWithPreRollBeforeTheOnset) {
  EnterIdle();
  eng->RunSeconds(1.0);
  double onset = mic->Now();
  mic->Feed(Voice(1.2), kRate, onset);
  RunUntil(RepeatStates::Listen, 1);
  ASSERT_EQ(machine->currentState(), RepeatStates::Listen);
  int onsetSample = static_cast<int>(std::lround((onset - (mic->Now() - Microphone::GetPosition("") / double(kRate))) * kRate));
  // The segment starts half a second before the frame that heard the voice.
  EXPECT_NEAR(machine->m_rec_start_pos, onsetSample - kRate / 2, kRate / 20);
  RunUntil(RepeatStates::Speak, 5);
  ASSERT_EQ(machine->currentState(), RepeatStates::Speak);
  // Listening ended 0.8 s after the voice stopped.
  EXPECT_NEAR(machine->_Had_Rec_Secs, 0.5 + 1.2 + 0.8, 0.1);
  eng->Step();
  ASSERT_TRUE(play->clip);
  EXPECT_EQ(play->clip->name(), "audio");
  EXPECT_EQ(play->clip->frequency(), 10000);
  EXPECT_TRUE(play->isPlaying());
  // The pre-roll is quiet, the voice follows it.
  std::vector<float> head(4000), voice(500);
  play->clip->GetData(head, 0);
  play->clip->GetData(voice, kRate / 2 + 200);
  float headPeak = 0, voicePeak = 0;
  for (float v : head) headPeak = std::max(headPeak, std::fabs(v));
  for (float v : voice) voicePeak = std::max(voicePeak, std::fabs(v));
  EXPECT_LT(headPeak, 0.01f);
  EXPECT_GT(voicePeak, 0.2f);
  RunUntil(RepeatStates::Idle, 6);
  EXPECT_EQ(machine->currentState(), RepeatStates::Idle);
}

TEST_F(VoiceRepeatTest, SpeechInTheFirstHalfSecondIsHeardLateButKeepsItsOnset) {
  EnterIdle();
  double idleAt = eng->time().time;
  eng->RunSeconds(0.3);
  double onset = mic->Now();
  int positionAtOnset = Microphone::GetPosition("");
  mic->Feed(Voice(1.5), kRate, onset);
  RunUntil(RepeatStates::Listen, 2);
  ASSERT_EQ(machine->currentState(), RepeatStates::Listen);
  EXPECT_GE(eng->time().time - idleAt, 0.5);
  EXPECT_LE(machine->m_rec_start_pos, positionAtOnset);
}

TEST_F(VoiceRepeatTest, ASegmentThatWrapsTheRingPlaysInOrder) {
  EnterIdle();
  // Quiet until the voice can start 0.3 s before the ring's end.
  double ringStart = mic->Now() - Microphone::GetPosition("") / double(kRate);
  double onset = ringStart + RepeatStateMachine::kRingSeconds - 0.3;
  mic->FeedSilence(onset - mic->Now(), mic->Now());
  // A rising ramp: any reordering of the two pieces shows as a step down.
  std::vector<float> burst = Voice(1.0);
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = 0.2f + 0.6f * static_cast<float>(i) / burst.size();
  mic->Feed(burst, kRate, onset);
  RunUntil(RepeatStates::Listen, RepeatStateMachine::kRingSeconds + 1);
  ASSERT_EQ(machine->currentState(), RepeatStates::Listen);
  RunUntil(RepeatStates::Speak, 4);
  ASSERT_EQ(machine->currentState(), RepeatStates::Speak);
  EXPECT_LT(machine->m_rec_end_pos, machine->m_rec_start_pos);  // it wrapped
  double speakAt = eng->time().time;
  while (!play->isPlaying() && eng->time().time - speakAt < 1) eng->Step();
  // The pieces are written after three 0.1 s waits.
  EXPECT_NEAR(eng->time().time - speakAt, 0.3, 0.05);
  std::vector<float> ramp(static_cast<size_t>(0.9 * kRate));
  play->clip->GetData(ramp, kRate / 2 + 50);
  for (size_t i = 1; i < ramp.size(); ++i) ASSERT_GE(ramp[i] + 1e-4f, ramp[i - 1]) << "sample " << i;
}

TEST_F(VoiceRepeatTest, EndlessSpeechIsCutAtTheTimeLimit) {
  EnterIdle();
  eng->RunSeconds(1.0);
  mic->Feed(Voice(20), kRate, mic->Now());
  RunUntil(RepeatStates::Listen, 1);
  double listenAt = eng->time().time;
  RunUntil(RepeatStates::Speak, 20);
  ASSERT_EQ(machine->currentState(), RepeatStates::Speak);
  // 15 s limit less 0.6, counted from the half second of pre-roll.
  EXPECT_NEAR(machine->_Had_Rec_Secs, 14.4, 0.05);
  EXPECT_NEAR(eng->time().time - listenAt, 13.9, 0.05);
}

TEST_F(VoiceRepeatTest, PauseDuringListenDropsTheSegmentAndResumesInIdle) {
  EnterIdle();
  eng->RunSeconds(1.0);
  mic->Feed(Voice(3), kRate, mic->Now());
  RunUntil(RepeatStates::Listen, 1);
  ASSERT_EQ(machine->currentState(), RepeatStates::Listen);
  eng->SetApplicationPaused(true);
  EXPECT_EQ(machine->currentState(), RepeatStates::Stop);
  EXPECT_FALSE(Microphone::IsRecording(""));
  eng->SetApplicationPaused(false);
  EXPECT_EQ(machine->currentState(), RepeatStates::Idle);
  EXPECT_TRUE(Microphone::IsRecording(""));
}

// Listening that loses the microphone has nothing to play; the machine must still come
// back to Idle (and record again) instead of waiting in Speak for good.
TEST_F(VoiceRepeatTest, ASegmentWithNoRecordingBehindItStillEndsSpeak) {
  EnterIdle();
  eng->RunSeconds(1.0);
  mic->Feed(Voice(0.5), kRate, mic->Now());
  RunUntil(RepeatStates::Listen, 1);
  ASSERT_EQ(machine->currentState(), RepeatStates::Listen);
  Microphone::End("");
  RunUntil(RepeatStates::Speak, 3);
  ASSERT_EQ(machine->currentState(), RepeatStates::Speak);
  EXPECT_FALSE(play->isPlaying());
  RunUntil(RepeatStates::Idle, 5);
  EXPECT_EQ(machine->currentState(), RepeatStates::Idle);
  EXPECT_TRUE(Microphone::IsRecording(""));
}

TEST_F(VoiceRepeatTest, WithoutPermissionIdleFallsToStop) {
  eng->System<PermissionSystem>().settings.denied.push_back(Permission::Microphone);
  machine->currentState(RepeatStates::Idle);
  EXPECT_EQ(machine->currentState(), RepeatStates::Stop);
  eng->RunSeconds(1);
  EXPECT_FALSE(Microphone::IsRecording(""));
}

// The repeated voice's strongest frequency while it plays through `effect`.
class VoicePitchTest : public VoiceRepeatTest {
 protected:
  double PeakHzThrough(const std::string& effect) {
    auto voices = VoiceMixer::Create();
    play->outputAudioMixerGroup = voices->FindGroup(effect);
    EnterIdle();
    eng->RunSeconds(1.0);
    mic->Feed(Voice(2.0), kRate, mic->Now());
    RunUntil(RepeatStates::Speak, 6);
    EXPECT_EQ(machine->currentState(), RepeatStates::Speak);
    eng->RunSeconds(1.2);  // into the voiced part, past the pre-roll
    EXPECT_TRUE(play->isPlaying());
    std::vector<float> bands(2048);
    AudioListener::GetSpectrumData(bands, 0, FFTWindow::Hanning);
    size_t peak = 1;
    for (size_t i = 1; i < bands.size(); ++i)
      if (bands[i] > bands[peak]) peak = i;
    return (peak + 0.5) * AudioListener::outputSampleRate() / 2.0 / bands.size();
  }
};

TEST_F(VoicePitchTest, ChipmunkRepeatsHigherThanCommon) {
  double common = PeakHzThrough("Common");
  TearDown();
  SetUp();
  double chipmunk = PeakHzThrough("Chipmunk");
  EXPECT_NEAR(common, 220, 30);
  EXPECT_GT(chipmunk, common * 1.4);
}

}  // namespace
