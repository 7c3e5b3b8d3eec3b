// The talking scene's music and ambience, played the way a player meets them: they
// fall silent (on a ramp) while the dinosaur listens and speaks and come back after;
// the ambience follows the weather and time panels; the voice repeat hears, cuts and
// plays a spoken sentence exactly as it does with no music at all; the player's
// settings and the app going to the background silence them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <optional>

#include "content/soundscape/Soundscape.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessMicrophone.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/Synth.h"
#include "engine/platform/PlayerPrefs.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/outdoor/OutDoorFixture.h"

namespace {

using namespace outdoortest;
using soundscape::AmbienceLayer;
using soundscape::Soundscape;

soundscape::Soundscape* FindSoundscape() {
  GameObject* go = GameObject::Find("Soundscape");
  return go ? go->GetComponent<Soundscape>() : nullptr;
}

// The level of the last 0.3 s of what was played (the listener keeps no more).
float OutputRms() {
  std::vector<float> out(static_cast<size_t>(0.3 * 48000));
  AudioListener::GetOutputData(out, 0);
  return audiotest::Rms(out);
}

// A spoken sentence from espeak-ng, or (without it) a voiced synthetic phrase.
std::string Sentence() {
  static const std::string path = [] {
    const auto dir = std::filesystem::path(DINO_BINARY_DIR) / "soundscape";
    std::filesystem::create_directories(dir);
    // One file per test process: the tests of this file run side by side, and one must
    // not read the sentence while another is still writing it.
    const std::string wav = (dir / ("sentence-" + std::to_string(::getpid()) + ".wav")).string();
    static const struct Remove {
      std::string path;
      ~Remove() { std::filesystem::remove(path); }
    } remove{wav};
    const std::string cmd = "espeak-ng -s 150 -w '" + wav + "' 'Hello little dinosaur, can you sing with me?' >/dev/null 2>&1";
    if (std::system("command -v espeak-ng >/dev/null 2>&1") == 0 && std::system(cmd.c_str()) == 0 &&
        std::filesystem::exists(wav))
      return wav;
    Synth::GrowlSettings g;
    g.seconds = 1.6f;
    g.startHz = 180;
    g.endHz = 140;
    g.size = 0.3f;
    g.peak = 0.6f;
    Synth::Growl("voice", g, 7)->SaveWav(wav);
    return wav;
  }();
  return path;
}

// Median fundamental of the voiced 40 ms frames, by autocorrelation in 60..500 Hz.
float MedianPitch(const std::vector<float>& x, int rate) {
  const size_t frame = static_cast<size_t>(rate * 0.04);
  const int minLag = rate / 500, maxLag = rate / 60;
  const float loudest = audiotest::Peak(x);
  std::vector<float> f0;
  for (size_t start = 0; start + frame + maxLag < x.size(); start += frame) {
    std::span<const float> w(x.data() + start, frame + maxLag);
    if (audiotest::Rms(w) < 0.08f * loudest) continue;
    const auto [lag, value] = audiotest::AutocorrelationPeak(w, minLag, maxLag, 1);
    if (value > 0.5f) f0.push_back(static_cast<float>(rate) / lag);
  }
  if (f0.empty()) return 0;
  std::nth_element(f0.begin(), f0.begin() + f0.size() / 2, f0.end());
  return f0[f0.size() / 2];
}

TEST(SoundscapeScene, MusicAndAmbienceFallSilentWhileTheDinosaurListensAndSpeaks) {
  OutDoorFixture f;
  Soundscape* scape = FindSoundscape();
  ASSERT_TRUE(scape && scape->musicGroup() && scape->ambienceGroup());
  ASSERT_TRUE(f.WaitForIdle());
  ASSERT_TRUE(f.RunUntil([&] { return f.voice->currentState() == RepeatStates::Idle; }, 3));
  f.eng->RunFrames(90);
  EXPECT_FLOAT_EQ(scape->duck(), 1.0f);
  EXPECT_TRUE(scape->musicGroup()->glideVolume && scape->ambienceGroup()->glideVolume);
  EXPECT_GT(OutputRms(), 0.005f) << "no music or ambience in the scene";

  ASSERT_TRUE(f.Run("mic \"" + Sentence() + "\"\nwait-voice Listen 1\n"));
  // It falls within a fifth of a second, over several frames rather than at once.
  int framesToSilence = 0;
  while (scape->musicGroup()->volume > 0 && framesToSilence < 60) {
    f.eng->Step();
    ++framesToSilence;
  }
  EXPECT_GE(framesToSilence, 3);
  EXPECT_LE(framesToSilence, 12);
  EXPECT_EQ(scape->ambienceGroup()->volume, 0.0f);
  f.eng->RunFrames(3);
  EXPECT_LT(audiotest::Peak([] {
              std::vector<float> out(2400);
              AudioListener::GetOutputData(out, 0);
              return out;
            }()),
            1e-5f)
      << "the microphone would hear the game while the dinosaur listens";

  // Silent all through listening and speaking.
  bool spoke = false;
  for (int i = 0; i < 60 * 14 && f.voice->currentState() != RepeatStates::Idle; ++i) {
    const RepeatStates st = f.voice->currentState();
    if (st == RepeatStates::Speak) spoke = true;
    if (st == RepeatStates::Listen || st == RepeatStates::Speak) {
      ASSERT_EQ(scape->musicGroup()->volume, 0.0f) << "frame " << i;
      ASSERT_EQ(scape->ambienceGroup()->volume, 0.0f) << "frame " << i;
    }
    f.eng->Step();
  }
  EXPECT_TRUE(spoke);
  ASSERT_EQ(f.voice->currentState(), RepeatStates::Idle);
  // Back, gently: rising after half a second, full after two.
  f.eng->RunFrames(30);
  EXPECT_GT(scape->musicGroup()->volume, 0.0f);
  EXPECT_LT(scape->musicGroup()->volume, scape->musicVolume);
  f.eng->RunFrames(90);
  EXPECT_FLOAT_EQ(scape->musicGroup()->volume, scape->musicVolume);
  EXPECT_FLOAT_EQ(scape->ambienceGroup()->volume, scape->ambienceVolume);
}

TEST(SoundscapeScene, TheAmbienceFollowsTheWeatherAndTimePanels) {
  OutDoorFixture f;
  Soundscape* scape = FindSoundscape();
  ASSERT_TRUE(scape && scape->ambienceStream);
  ASSERT_TRUE(f.WaitForIdle());
  using L = AmbienceLayer;
  struct Step {
    const char* taps;
    std::vector<L> heard, silent;
  };
  const Step steps[] = {
      {"tap-ui ShowWeather\nwait 0.3\ntap-ui WeatherToggle0\n", {}, {L::Rain}},
      {"tap-ui ShowTime\nwait 0.3\ntap-ui TimeToggleMorning\n", {L::Birds}, {L::Crickets, L::Rain}},
      {"tap-ui ShowTime\nwait 0.3\ntap-ui TimeToggleNight\n", {L::Crickets}, {L::Birds, L::Rain}},
      {"tap-ui ShowWeather\nwait 0.3\ntap-ui WeatherToggle6\n", {L::Rain, L::Wind}, {L::Birds, L::Crickets}},
      {"tap-ui ShowTime\nwait 0.3\ntap-ui TimeToggleNoon\n", {L::Rain}, {L::Birds, L::Crickets}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.taps);
    ASSERT_TRUE(f.Run(std::string("wait 1.2\n") + s.taps + "wait 0.3\ntap-ui Hide\nwait 4\n"));
    for (L l : s.heard) {
      EXPECT_GT(scape->ambienceStream->target(l), 0.25f) << static_cast<int>(l);
      // Faded in by now.
      EXPECT_GT(scape->ambienceStream->level(l), 0.8f * scape->ambienceStream->target(l)) << static_cast<int>(l);
    }
    for (L l : s.silent) {
      EXPECT_EQ(scape->ambienceStream->target(l), 0.0f) << static_cast<int>(l);
      EXPECT_LT(scape->ambienceStream->level(l), 0.15f) << static_cast<int>(l);
    }
  }
}

struct Measured {
  int listenFrame = -1, speakFrame = -1, idleFrame = -1;
  float recordedSeconds = 0;
  std::vector<float> played;
  float pitch = 0;
  float musicBefore = 0;  // output level just before the sentence
  float micBefore = 0;    // what the microphone heard then (peak)
};

// room: how loud the microphone hears the game's own speaker (0: not at all).
Measured MeasureRepeat(bool withSoundscape, float room = 0) {
  Measured m;
  OutDoorFixture f;
  if (!withSoundscape) {
    if (GameObject* go = GameObject::Find("Soundscape")) f.eng->DestroyImmediate(go);
  }
  f.eng->System<AudioSystem>().Headless()->HearOutput(room);
  EXPECT_TRUE(f.WaitForIdle());
  EXPECT_TRUE(f.RunUntil([&] { return f.voice->currentState() == RepeatStates::Idle; }, 3));
  // Long enough for the room's level to settle and the music to be in full swing.
  f.eng->RunFrames(120);
  m.musicBefore = OutputRms();
  if (AudioSource* ring = f.voice->AudioSouceListen; ring && ring->clip) {
    std::vector<float> last(3000);
    ring->clip->GetData(last, Microphone::GetPosition("") - 3000);
    m.micBefore = audiotest::Peak(last);
  }
  EXPECT_TRUE(f.Run("mic \"" + Sentence() + "\""));
  AudioSource* play = f.voice->AudioSoucePlay;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    const RepeatStates st = f.voice->currentState();
    if (st == RepeatStates::Listen && m.listenFrame < 0) m.listenFrame = frame;
    if (st == RepeatStates::Speak && m.speakFrame < 0) {
      m.speakFrame = frame;
      m.recordedSeconds = f.voice->_Had_Rec_Secs;
    }
    // What it repeats, taken as it starts to play (the clip is cleared after).
    if (st == RepeatStates::Speak && m.played.empty() && play->isPlaying() && play->clip) {
      m.played.resize(static_cast<size_t>(play->clip->samples()));
      play->clip->GetData(m.played, 0);
      const size_t used = std::min(m.played.size(), static_cast<size_t>(m.recordedSeconds * play->clip->frequency()));
      m.pitch = MedianPitch(std::vector<float>(m.played.begin(), m.played.begin() + static_cast<std::ptrdiff_t>(used)),
                            play->clip->frequency());
    }
    if (st == RepeatStates::Idle && m.speakFrame >= 0) {
      m.idleFrame = frame;
      break;
    }
    f.eng->Step();
  }
  return m;
}

TEST(SoundscapeScene, TheVoiceRepeatMeasuresASentenceTheSameWithMusicPlaying) {
  const Measured quiet = MeasureRepeat(false);
  const Measured music = MeasureRepeat(true);
  EXPECT_LT(quiet.musicBefore, 1e-4f);
  EXPECT_GT(music.musicBefore, 0.005f) << "the music was not playing";
  ASSERT_GE(quiet.listenFrame, 0);
  ASSERT_GT(quiet.idleFrame, quiet.speakFrame);
  EXPECT_EQ(music.listenFrame, quiet.listenFrame) << "voice start";
  EXPECT_EQ(music.speakFrame, quiet.speakFrame) << "voice end";
  EXPECT_EQ(music.recordedSeconds, quiet.recordedSeconds) << "length";
  EXPECT_EQ(music.idleFrame, quiet.idleFrame) << "back to idle after speaking";
  EXPECT_GT(quiet.pitch, 60.0f);
  EXPECT_EQ(music.pitch, quiet.pitch);
  EXPECT_TRUE(music.played == quiet.played) << "the repeated recording differs";
}

// A phone's microphone hears its own speaker. Here it hears the game at a tenth of its
// level: the music reaches the microphone while the dinosaur waits (and, added to the
// first syllable, may make the onset count a frame sooner), but once it listens the
// music is gone, so what it records of the sentence is the sentence alone.
TEST(SoundscapeScene, AMicrophoneThatHearsTheSpeakerRecordsNoMusicWhileTheDinosaurListens) {
  const Measured quiet = MeasureRepeat(false, 0.1f);
  const Measured music = MeasureRepeat(true, 0.1f);
  EXPECT_GT(music.micBefore, 0.002f) << "the room did not carry the music";
  EXPECT_LT(quiet.micBefore, 1e-6f);
  ASSERT_GE(quiet.listenFrame, 0);
  EXPECT_LE(std::abs(music.listenFrame - quiet.listenFrame), 1) << "voice start";
  EXPECT_EQ(music.speakFrame, quiet.speakFrame) << "voice end";
  EXPECT_NEAR(music.recordedSeconds, quiet.recordedSeconds, 1.0f / 60 + 1e-4f) << "length";
  EXPECT_EQ(music.pitch, quiet.pitch);
  // Each recording starts half a second before its onset; from a quarter of a second
  // after the onset on they are the same sample for sample, once lined up on the onset.
  const size_t from = 7500, to = static_cast<size_t>(quiet.recordedSeconds * 10000) - 500;
  ASSERT_LT(from, to);
  ASSERT_GE(music.played.size(), to + 400);
  std::optional<int> lined;
  for (int shift = -200; shift <= 200 && !lined; ++shift) {
    bool same = true;
    for (size_t i = from; i < to && same; ++i)
      same = music.played[static_cast<size_t>(static_cast<std::ptrdiff_t>(i) + shift)] == quiet.played[i];
    if (same) lined = shift;
  }
  ASSERT_TRUE(lined) << "the recording heard something besides the sentence";
  EXPECT_LE(std::abs(*lined), 170) << "more than a frame apart";
}

TEST(SoundscapeScene, ThePlayersSettingsAndTheBackgroundSilenceIt) {
  OutDoorFixture f;
  Soundscape* scape = FindSoundscape();
  ASSERT_TRUE(scape);
  f.eng->RunFrames(30);
  EXPECT_GT(scape->musicGroup()->volume, 0.0f);
  struct Case {
    int music, sound;
    bool musicHeard, ambienceHeard;
  };
  for (const Case& c : {Case{1, 0, false, true}, Case{0, 1, true, false}, Case{1, 1, false, false}, Case{0, 0, true, true}}) {
    SCOPED_TRACE("Music " + std::to_string(c.music) + ", Sound " + std::to_string(c.sound));
    ASSERT_TRUE(f.Run("set-pref Music " + std::to_string(c.music) + "\nset-pref Sound " + std::to_string(c.sound) +
                      "\nwait 0.6\n"));
    EXPECT_EQ(scape->musicGroup()->volume > 0, c.musicHeard);
    EXPECT_EQ(scape->ambienceGroup()->volume > 0, c.ambienceHeard);
  }
  // In the background it holds still, and goes on when the game comes back.
  ASSERT_TRUE(f.Run("background\nwait 0.5\n"));
  EXPECT_FALSE(scape->music->isPlaying());
  EXPECT_FALSE(scape->ambience->isPlaying());
  const double played = scape->musicStream->secondsPlayed();
  ASSERT_TRUE(f.Run("wait 1\n"));
  EXPECT_EQ(scape->musicStream->secondsPlayed(), played);
  ASSERT_TRUE(f.Run("foreground\nwait 0.5\n"));
  EXPECT_TRUE(scape->music->isPlaying());
  EXPECT_GT(scape->musicStream->secondsPlayed(), played);
}

}  // namespace
