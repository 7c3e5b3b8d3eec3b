// A player's way through the game with the sound on: from the start screen into the
// talking scene (music and ambience), to the mini-game menu (its own tune) and back.
// The mixed output, written to a file as the game plays, is not silent where music
// should be and never clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "tests/e2e/PlayerRun.h"

namespace {

using e2e::PlayerRun;

class SoundJourney : public e2e::PlayerTest {};

float Rms(const engine::AudioClip& clip, float from, float to) {
  const int ch = clip.channels();
  const size_t a = static_cast<size_t>(from * clip.frequency()), b = static_cast<size_t>(to * clip.frequency());
  double sum = 0;
  for (size_t i = a; i < b && i < static_cast<size_t>(clip.samples()); ++i) {
    const float v = clip.Data()[i * ch];
    sum += static_cast<double>(v) * v;
  }
  return b > a ? static_cast<float>(std::sqrt(sum / static_cast<double>(b - a))) : 0.0f;
}

// A first start: past the start screens and the first-run advertisement, into the meadow.
constexpr const char* kIntoTheTalkingScene =
    "wait 7\n"
    "close-any-ad\n"
    "wait 4\n"
    "expect-scene OutDoor\n";

TEST_F(SoundJourney, MusicPlaysInTheTalkingSceneAndTheMenuAndTheMixNeverClips) {
  const std::string wav = (dir / "mix.wav").string();
  PlayerRun r = Play(Script(std::string(kIntoTheTalkingScene) +
                            "wait 2\n"
                            "expect-audio-playing Music\n"
                            "expect-audio-playing Ambience\n"
                            "tap-ui SmallGames\n"
                            "wait 1\n"
                            "close-any-ad\n"
                            "wait 3\n"
                            "expect-scene SmallGames\n"
                            "expect-audio-playing Music\n"
                            "wait 8\n"
                            "tap-ui Back\n"
                            "wait 1\n"
                            "close-any-ad\n"
                            "wait 4\n"
                            "expect-scene OutDoor\n"
                            "wait 3\n"
                            "expect-audio-playing Music\n"),
                     {"--audio-out", wav});
  ASSERT_TRUE(r.ok()) << r.err;
  auto mix = engine::AudioClip::LoadWav(wav);
  ASSERT_TRUE(mix);
  float peak = 0;
  for (int i = 0; i < mix->samples() * mix->channels(); ++i) peak = std::max(peak, std::fabs(mix->Data()[i]));
  EXPECT_LT(peak, 0.98f) << "the mix clips";
  // The talking scene after its entry roar, and the menu once its tune is going.
  EXPECT_GT(Rms(*mix, 11.5f, 13.0f), 0.003f) << "the talking scene is silent";
  EXPECT_GT(Rms(*mix, 17.0f, 24.0f), 0.003f) << "the menu is silent";
}

// Leaving the talking scene for the island, the music and the meadow fade out over the
// moment the loading screen comes up instead of stopping dead: just before the loading
// screen's quiet the mix has already fallen far below the music it was playing.
TEST_F(SoundJourney, LeavingTheTalkingSceneFadesItsMusicOut) {
  const std::string wav = (dir / "mix.wav").string();
  PlayerRun r = Play(Script(std::string(kIntoTheTalkingScene) +
                            "wait 3\n"
                            "expect-audio-playing Music\n"
                            "tap-ui GoMoveModel\n"
                            "wait 1\n"
                            "close-any-ad\n"
                            "wait 1\n"
                            "expect-scene LoadingScene\n"),
                     {"--audio-out", wav});
  ASSERT_TRUE(r.ok()) << r.err;
  auto mix = engine::AudioClip::LoadWav(wav);
  ASSERT_TRUE(mix);
  // Where the loading screen's quiet begins: the first half second of near silence once
  // the talking scene has been playing a while.
  const float step = 0.01f;
  float quiet = -1;
  for (float t = 12.0f; t + 0.5f < mix->length(); t += step) {
    bool silent = true;
    for (float u = t; silent && u < t + 0.5f; u += step) silent = Rms(*mix, u, u + step) < 1e-4f;
    if (silent) {
      quiet = t;
      break;
    }
  }
  ASSERT_GT(quiet, 13.0f) << "no quiet after leaving the talking scene";
  const float playing = Rms(*mix, quiet - 1.5f, quiet - 0.6f);
  EXPECT_GT(playing, 0.003f) << "the talking scene was silent before it was left";
  EXPECT_LT(Rms(*mix, quiet - 0.05f, quiet), 0.25f * playing) << "the music stopped dead";
}

// The puzzle's Music and Sound buttons are the player's settings for the whole game:
// switched off there, the talking scene comes back without music or ambience.
TEST_F(SoundJourney, ThePuzzlesMusicAndSoundButtonsSilenceTheTalkingScene) {
  const std::string wav = (dir / "mix.wav").string();
  PlayerRun r = Play(Script(std::string(kIntoTheTalkingScene) +
                            "tap-ui SmallGames\n"
                            "wait 1\n"
                            "close-any-ad\n"
                            "wait 3\n"
                            "expect-scene SmallGames\n"
                            "tap-ui VizezoRiruHome\n"
                            "wait 2\n"
                            "expect-scene VizezoRiruHome\n"
                            "tap-ui playBtn\n"
                            "wait 0.5\n"
                            "tap-ui singleBallBtn\n"
                            "wait 0.5\n"
                            "tap-ui Level1\n"
                            "frames 12\n"
                            "expect-scene VizezoRiruLevel\n"
                            "tap-ui musicSpr\n"
                            "wait 0.3\n"
                            "tap-ui SoundSpr\n"
                            "wait 0.3\n"
                            "expect-pref Music 1\n"
                            "expect-pref Sound 1\n"
                            "tap-ui Back\n"
                            "wait 2\n"
                            "expect-scene VizezoRiruHome\n"
                            "tap-ui ExitGame\n"
                            "wait 1\n"
                            "close-any-ad\n"
                            "wait 3\n"
                            "expect-scene SmallGames\n"
                            "tap-ui Back\n"
                            "wait 1\n"
                            "close-any-ad\n"
                            "wait 4\n"
                            "expect-scene OutDoor\n"
                            "wait 8\n"),
                     {"--audio-out", wav});
  ASSERT_TRUE(r.ok()) << r.err;
  auto mix = engine::AudioClip::LoadWav(wav);
  ASSERT_TRUE(mix);
  const float end = mix->length();
  EXPECT_GT(Rms(*mix, 11.5f, 13.0f), 0.003f) << "the first visit had no music";
  // The second visit, once the dinosaur's hello is over: nothing but quiet.
  EXPECT_LT(Rms(*mix, end - 5, end), 1e-4f) << "music or ambience despite the settings";
}

}  // namespace
