// The PlayerPrefs facade: one store per engine, in that engine's data folder, and quiet
// in-memory preferences for an engine without one.
#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/backend/headless/HeadlessBackend.h"
#include "tests/platform/TempDir.h"

namespace engine {
namespace {

// The folder is set after the engine is built, so the store can only be opened on first use. An
// empty path asks for preferences kept in memory.
std::unique_ptr<Engine> EngineIn(const std::string& dataPath) {
  auto engine = MakeHeadlessEngine();
  engine->application().dataPath = dataPath;
  return engine;
}

// Counts the log entries above plain information; zero means the store worked without a complaint.
int Problems(Engine& engine) {
  int count = 0;
  for (const LogEntry& entry : engine.log().Entries())
    if (entry.level != LogLevel::Info) ++count;
  return count;
}

TEST(PlayerPrefsTest, EachEngineKeepsItsOwnStoreInItsDataFolder) {
  TempDir first;
  TempDir second;
  {
    // The engine dies at the end of this block with no call to Save, so the values must be on disk
    // by then for the reopening below to find them.
    auto engine = EngineIn(first.Path().string());
    PlayerPrefs::SetInt("GameCoins", 50);
    PlayerPrefs::SetString("MixerName", "Robot");
  }
  {
    auto engine = EngineIn(second.Path().string());
    // The fallback differs from the stored 50, so getting 200 proves the key is absent here.
    EXPECT_EQ(PlayerPrefs::GetInt("GameCoins", 200), 200) << "another folder, another store";
    PlayerPrefs::SetFloat("CurrentVolume", 7.5f);
  }
  auto engine = EngineIn(first.Path().string());
  EXPECT_EQ(PlayerPrefs::GetInt("GameCoins", 200), 50);
  EXPECT_EQ(PlayerPrefs::GetString("MixerName", "Child"), "Robot");
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentVolume"));
  EXPECT_TRUE(std::filesystem::exists(first.Path() / "prefs.sqlite"));
  EXPECT_EQ(Problems(*engine), 0);
}

TEST(PlayerPrefsTest, AnEngineWithoutDataFolderKeepsPreferencesInMemoryQuietly) {
  {
    auto engine = EngineIn("");
    PlayerPrefs::SetInt("GameCoins", 10);
    PlayerPrefs::SetFloat("CurrentVolume", 2.5f);
    PlayerPrefs::SetString("MixerName", "Robot");
    EXPECT_EQ(PlayerPrefs::GetInt("GameCoins"), 10);
    EXPECT_EQ(PlayerPrefs::GetFloat("CurrentVolume"), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("MixerName"), "Robot");
    // A value of another kind reads as the default.
    EXPECT_EQ(PlayerPrefs::GetInt("MixerName", -1), -1);
    PlayerPrefs::DeleteKey("GameCoins");
    EXPECT_FALSE(PlayerPrefs::HasKey("GameCoins"));
    EXPECT_TRUE(PlayerPrefs::HasKey("MixerName"));
    // Saving with no file behind the store must be harmless and log nothing, as the problem count
    // below confirms.
    PlayerPrefs::Save();
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("MixerName"));
    PlayerPrefs::SetInt("HaveRate", 1);
    EXPECT_FALSE(engine->System<PlayerPrefsSystem>().store().IsPersistent());
    EXPECT_EQ(Problems(*engine), 0) << "a test engine has nothing to complain about";
  }
  auto engine = EngineIn("");
  EXPECT_FALSE(PlayerPrefs::HasKey("HaveRate")) << "memory-only values end with their engine";
}

TEST(PlayerPrefsTest, ADataFolderSetAfterTheFirstReadStillGetsTheValues) {
  TempDir dir;
  {
    auto engine = EngineIn("");
    // This read already opens a store in memory. The folder set next must be noticed by the
    // following write, or the value would be lost with the engine.
    EXPECT_EQ(PlayerPrefs::GetInt("GameCoins", 200), 200);
    engine->application().dataPath = dir.Path().string();
    PlayerPrefs::SetInt("GameCoins", 75);
  }
  auto engine = EngineIn(dir.Path().string());
  EXPECT_EQ(PlayerPrefs::GetInt("GameCoins", 200), 75);
  // An explicit path stays, whatever the data folder says afterwards.
  TempDir other;
  // Opening a path by hand switches off following the data folder: the empty folder set next would
  // otherwise send the store back to memory.
  engine->System<PlayerPrefsSystem>().Open(other.File("chosen.sqlite"));
  engine->application().dataPath = "";
  PlayerPrefs::SetInt("HaveRate", 1);
  EXPECT_TRUE(engine->System<PlayerPrefsSystem>().store().IsPersistent());
  EXPECT_EQ(engine->System<PlayerPrefsSystem>().store().Path(), other.File("chosen.sqlite"));
}

TEST(PlayerPrefsTest, TheStoresMessagesReachTheEngineLog) {
  TempDir dir;
  // 4096 equal bytes lack the header of an SQLite database. The store must move the file aside,
  // log that as an error and carry on with a working store, so reads give defaults and writes
  // stick.
  std::ofstream(dir.File("prefs.sqlite"), std::ios::binary) << std::string(4096, '\x5a');
  auto engine = EngineIn(dir.Path().string());
  EXPECT_EQ(PlayerPrefs::GetInt("GameCoins", 200), 200);
  EXPECT_TRUE(engine->log().Contains("moved to", LogLevel::Error));
  PlayerPrefs::SetInt("GameCoins", 120);
  EXPECT_EQ(PlayerPrefs::GetInt("GameCoins", 200), 120);
}

}  // namespace
}  // namespace engine
