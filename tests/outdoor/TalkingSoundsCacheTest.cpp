// The talking dinosaur's sounds kept between runs: what is read back is what would be
// made, sample for sample; anything else in the file's place is made again (and said so);
// the file's name follows the species and the code that makes the sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "content/talking/TalkingSoundsCache.h"
#include "engine/audio/AudioClip.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/platform/CacheFile.h"

using namespace engine;
using content::DinoSpecies;
namespace fs = std::filesystem;

namespace {

// Checks the stored form of a species' sounds at three levels: the bytes, the key, and the files
// under a data directory. Two comparison helpers, one for clip lists and one for whole sets built
// on it, decide what counts as the same. The disk test works through a fixture that starts a fresh
// engine on one shared directory, so a file written by one run is there for the next, and the
// newest engine's log tells whether it was accepted.
void ExpectSameClips(const std::vector<std::shared_ptr<AudioClip>>& a, const std::vector<std::shared_ptr<AudioClip>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_TRUE(a[i] && b[i]) << i;
    EXPECT_EQ(a[i]->name(), b[i]->name());
    EXPECT_EQ(a[i]->channels(), b[i]->channels());
    EXPECT_EQ(a[i]->frequency(), b[i]->frequency());
    ASSERT_EQ(a[i]->samples(), b[i]->samples()) << a[i]->name();
    // samples() counts per channel, so the two-channel clip of 300 samples compares 600 floats.
    // Comparing bytes leaves no tolerance for rounding.
    EXPECT_EQ(std::memcmp(a[i]->Data(), b[i]->Data(), sizeof(float) * a[i]->samples() * a[i]->channels()), 0)
        << a[i]->name() << ": not the same samples";
  }
}

void ExpectSameSounds(const outdoor::TalkingSounds& a, const outdoor::TalkingSounds& b) {
  ExpectSameClips(a.touch, b.touch);
  EXPECT_EQ(a.touchDelay, b.touchDelay);
  ExpectSameClips(a.bigActions, b.bigActions);
}

outdoor::TalkingSounds SmallSounds() {
  outdoor::TalkingSounds s;
  auto clip = AudioClip::Create("beep", 300, 2, 22050);
  std::vector<float> data(600);
  // A sawtooth from -0.5 to about 0.36 that repeats after 7 floats. Neighbouring floats differ, so
  // swapped channels would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i % 7) / 7 - 0.5f;
  clip->SetData(data, 0);
  s.touch = {clip, AudioClip::Create("quiet", 10, 1, 22050)};
  s.touchDelay = {0.25f, 0.5f};
  s.bigActions = {clip};
  return s;
}

TEST(TalkingSoundsBytes, SoundsComeBackWholeAndNothingLessIsTaken) {
  const outdoor::TalkingSounds small = SmallSounds();
  const std::string bytes = outdoor::SaveTalkingSounds(small);
  outdoor::TalkingSounds back;
  ASSERT_TRUE(outdoor::LoadTalkingSounds(bytes, back));
  ExpectSameSounds(small, back);
  // Cuts lie one byte apart up to 18, then about a ninth of the length apart, so the start is
  // tried closely and the long sample data with few loads. The target is refilled for each cut
  // because a refused load must leave it as it was.
  for (size_t cut = 0; cut < bytes.size(); cut += std::max<size_t>(1, cut / 9)) {
    outdoor::TalkingSounds untouched = SmallSounds();
    EXPECT_FALSE(outdoor::LoadTalkingSounds(std::string_view(bytes).substr(0, cut), untouched)) << cut;
    ExpectSameSounds(small, untouched);
  }
  EXPECT_FALSE(outdoor::LoadTalkingSounds(bytes + "x", back)) << "trailing bytes";
  outdoor::TalkingSounds negative = small;
  negative.touchDelay[1] = -1;
  EXPECT_FALSE(outdoor::LoadTalkingSounds(outdoor::SaveTalkingSounds(negative), back)) << "a delay before the touch";
}

TEST(TalkingSoundsKey, FollowsTheSpeciesAndTheCodeThatMakesTheSounds) {
  const std::string_view code = outdoor::TalkingSoundsCodeFingerprint();
  ASSERT_EQ(code.size(), 64u);
  const uint64_t trex = outdoor::TalkingSoundsKey(DinoSpecies::Tyrannosaurus, code);
  EXPECT_EQ(outdoor::TalkingSoundsKey(DinoSpecies::Tyrannosaurus, code), trex);
  EXPECT_NE(outdoor::TalkingSoundsKey(DinoSpecies::Raptor, code), trex);
  std::string edited(code);
  // Replaces one character by one that surely differs: 'a' becomes 'b', anything else becomes 'a'.
  // The length stays 64.
  edited[0] = edited[0] == 'a' ? 'b' : 'a';
  EXPECT_NE(outdoor::TalkingSoundsKey(DinoSpecies::Tyrannosaurus, edited), trex);
  const std::string files(outdoor::TalkingSoundsCodeFiles());
  for (const char* f : {"content/talking/TalkingSounds.cpp\n", "engine/audio/Synth.cpp\n", "engine/audio/Biquad.cpp\n",
                        "engine/core/Random.h\n"})
    EXPECT_NE(files.find(f), std::string::npos) << f << "is not in the fingerprint";
}

class TalkingSoundsCache : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dino-voicecache-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id would turn the first Run into a
    // read.
    fs::remove_all(dir);
  }
  void TearDown() override {
    engine.reset();
    fs::remove_all(dir);
  }
  // Stands for one start of the game. The old engine goes before the new one is made, and the data
  // path must be set before the load because the cache lies under it. The log starts afresh too,
  // so Remade() speaks of the latest Run alone.
  outdoor::TalkingSounds Run(DinoSpecies species) {
    engine.reset();
    engine = MakeHeadlessEngine();
    engine->application().dataPath = dir.string();
    return outdoor::LoadOrMakeTalkingSounds(*engine, species);
  }
  std::vector<fs::path> Kept() const {
    std::vector<fs::path> out;
    if (fs::exists(dir / "cache"))
      for (const auto& e : fs::directory_iterator(dir / "cache")) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  bool Remade() const { return engine->log().Contains("; making them again"); }

  fs::path dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(TalkingSoundsCache, KeptSoundsAreReadBackAndAnythingElseIsMadeAgain) {
  for (DinoSpecies species : {DinoSpecies::Tyrannosaurus, DinoSpecies::Raptor}) {
    const outdoor::TalkingSounds made = outdoor::MakeTalkingSounds(species);
    ExpectSameSounds(made, Run(species));
    EXPECT_FALSE(Remade());
    ExpectSameSounds(made, Run(species));
    EXPECT_FALSE(Remade());
  }
  ASSERT_EQ(Kept().size(), 2u) << "one file a species";

  // What the file holds is what the scene gets.
  const DinoSpecies species = DinoSpecies::Raptor;
  const uint64_t key = outdoor::TalkingSoundsKey(species, outdoor::TalkingSoundsCodeFingerprint());
  const CacheFiles files = outdoor::TalkingSoundsFiles(species);
  const std::string file = files.PathFor(engine->application(), key);
  // Stores sounds that no species makes under the valid key. Getting them back proves that Run
  // reads the file instead of quietly making the sounds again.
  ASSERT_TRUE(files.Write(file, key, outdoor::SaveTalkingSounds(SmallSounds())));
  ExpectSameSounds(Run(species), SmallSounds());

  const outdoor::TalkingSounds made = outdoor::MakeTalkingSounds(species);
  const std::string good = outdoor::SaveTalkingSounds(made);
  struct Spoil {
    const char* what;
    std::function<void()> apply;
    const char* logged;
  };
  const Spoil spoils[] = {
      {"a sample changed on disk",
       [&] {
         files.Write(file, key, good);
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(static_cast<std::streamoff>(good.size() / 2));
         f.put('\x11');
       },
       "are damaged (its checksum does not match)"},
      {"checksummed, but not all there",
       [&] { files.Write(file, key, good.substr(0, good.size() - 4)); },
       "are damaged (it holds no whole set of sounds)"},
      {"made by older code",
       [&] {
         // Leaves the Raptor with just a file under another key, 0xab. The count of 2 after the
         // next Run shows that this file was replaced: had it stayed beside the new one, there
         // would be 3.
         fs::remove(file);
         files.Write((dir / "cache" / "voice-Raptor-00000000000000ab.bin").string(), 0xab, good);
       },
       "sounds were made from older content; making them again"},
  };
  for (const Spoil& s : spoils) {
    s.apply();
    ExpectSameSounds(made, Run(species));
    EXPECT_TRUE(engine->log().Contains(s.logged)) << s.what;
    EXPECT_EQ(Kept().size(), 2u) << s.what;
    // The Run before this one repaired the file, so this one must read it without complaint, and
    // the next case starts from a whole cache.
    Run(species);
    EXPECT_FALSE(Remade()) << s.what << ": kept whole again";
  }
}

}  // namespace
