/*
 * Exercises a preferences store that keeps values readable in memory and commits changes to an
 * SQLite file. Many of the tests write through one store, then open the same path again and check
 * what the file gives back. The fixture supplies a fresh folder for each test and collects log
 * messages, so a test can check the number of errors as well as the values. Other tests plant
 * unusable files, or look at the file through a separate connection or as raw bytes. Several
 * checks need the earlier store closed first, which is why it sits in its own braces.
 */
#include "engine/platform/PreferencesStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/TempDir.h"

using engine::PreferencesStore;
using engine::PreferencesStoreSettings;

namespace {

// One message as the log callback received it. The level is kept so that errors can be counted
// apart from milder messages.
struct LogLine {
  int level;
  std::string text;
};

// Members are public because the file-planting lambdas of one test reach them through a
// PreferencesStoreTest reference, which protected access would refuse even inside a derived test
// class. Stores opened here log into the fixture, so they must be destroyed before it; the tests
// hold them as locals.
class PreferencesStoreTest : public ::testing::Test {
 public:
  // A fatal failure here makes googletest skip the test body, so no test runs with an empty folder
  // path.
  void SetUp() override { ASSERT_TRUE(dir_.Ok()); }

  PreferencesStore Open() { return Open(Path()); }
  PreferencesStore Open(const std::string& path) {
    PreferencesStoreSettings settings;
    settings.path = path;
    // Captures the fixture rather than the store, so messages sent during the store's construction
    // are recorded too, and returning or moving the store does not leave the callback dangling.
    settings.log = [this](int level, const std::string& text) { log_.push_back({level, text}); };
    return PreferencesStore(std::move(settings));
  }

  std::string Path() const { return dir_.File("prefs.sqlite"); }

  std::vector<std::filesystem::path> MovedAside() const { return MovedAsideIn(dir_.Path()); }

  // The renamed database files, without their renamed WAL side files.
  static std::vector<std::filesystem::path> MovedAsideIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // With start position 0, rfind can match only at the beginning, so this is a prefix test.
      // The live prefs.sqlite lacks the rest of the prefix and is skipped.
      if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm")) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  int Errors() const {
    int n = 0;
    // The comparison adds 1 for an error and 0 for any other level, so warnings do not count.
    for (const auto& line : log_) n += line.level == PreferencesStoreSettings::kLogError;
    return n;
  }

  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before a test opens a store on it. The string's length decides how much is written, so NUL
  // bytes are kept.
  void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  TempDir dir_;
  std::vector<LogLine> log_;
};

// A file that does not exist yet is a normal first start: the store must be persistent and log no
// error. Without a default argument the getters fall back to 0 and the empty string.
TEST_F(PreferencesStoreTest, AbsentKeysReturnTheGivenDefault) {
  PreferencesStore store = Open();
  EXPECT_FALSE(store.HasKey("GameCoins"));
  EXPECT_EQ(store.GetInt("GameCoins", 200), 200);
  EXPECT_EQ(store.GetFloat("CurrentVolume", 5.0f), 5.0f);
  EXPECT_EQ(store.GetString("MixerName", "Child"), "Child");
  EXPECT_EQ(store.GetInt("GameCoins"), 0);
  EXPECT_EQ(store.GetString("MixerName"), "");
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_EQ(Errors(), 0);
}

// Kinds are not converted into each other, even where that would be possible: the text "17" read
// as an int gives the default -1, not 17, and the int 42 read as a float gives -1.0.
TEST_F(PreferencesStoreTest, ReadingAsAnotherKindGivesTheDefault) {
  PreferencesStore store = Open();
  store.SetInt("i", 42);
  store.SetFloat("f", 2.5f);
  store.SetString("s", "17");
  EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("i", "d"), "d");
  EXPECT_EQ(store.GetInt("f", -1), -1);
  EXPECT_EQ(store.GetString("f", "d"), "d");
  EXPECT_EQ(store.GetInt("s", -1), -1);
  EXPECT_EQ(store.GetFloat("s", -1.0f), -1.0f);
  EXPECT_TRUE(store.HasKey("i"));

  // A new Set replaces the kind as well as the value, in memory and in the file.
  store.SetString("i", "now text");
  EXPECT_EQ(store.GetInt("i", -1), -1);
  EXPECT_EQ(store.GetString("i"), "now text");
  // The right side is evaluated first, so the new store opens the file while the old one is still
  // open and reads what SetString has already committed.
  store = Open();
  EXPECT_EQ(store.GetInt("i", -1), -1);
  EXPECT_EQ(store.GetString("i"), "now text");
}

// The values sit where a round trip easily goes wrong: the int limits, the smallest denormal,
// infinities, and text with a NUL, non-ASCII characters or a quote that would end an SQL literal.
// NaN is handled apart from the list because it does not compare equal to itself.
TEST_F(PreferencesStoreTest, ValuesSurviveReopeningExactly) {
  const std::vector<int> ints = {0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  const std::vector<float> floats = {0.0f,
                                     -0.0f,
                                     0.1f,
                                     -3.5e-3f,
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
  const std::vector<std::string> strings = {"",
                                            "Child",
                                            "2023-10-03 12:00:00",
                                            "恐竜 🦕 ünïcödé",
                                            std::string("nul\0inside", 10),
                                            std::string(100000, 'x'),
                                            "'); DROP TABLE prefs; --"};
  {
    PreferencesStore store = Open();
    for (std::size_t i = 0; i < ints.size(); ++i) store.SetInt("int" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < floats.size(); ++i) store.SetFloat("float" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < strings.size(); ++i) store.SetString("str" + std::to_string(i), strings[i]);
    // SQLite turns a NaN bound as a double into NULL, so this is the one float here that a plain
    // REAL column would not give back.
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  }
  PreferencesStore store = Open();
  for (std::size_t i = 0; i < ints.size(); ++i) {
    EXPECT_EQ(store.GetInt("int" + std::to_string(i), 12345), ints[i]) << i;
  }
  for (std::size_t i = 0; i < floats.size(); ++i) {
    const float got = store.GetFloat("float" + std::to_string(i), 12345.0f);
    EXPECT_EQ(got, floats[i]) << i;
    // 0.0f == -0.0f is true, so the comparison above would accept a lost minus sign; signbit tells
    // the first two entries apart.
    EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
  }
  for (std::size_t i = 0; i < strings.size(); ++i) {
    // The default differs from each listed string, so the empty string at index 0 passes only if
    // it was really stored.
    EXPECT_EQ(store.GetString("str" + std::to_string(i), "default"), strings[i]) << i;
  }
  EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1.0f)));
  EXPECT_EQ(Errors(), 0);
}

// Each key holds its index plus 100, so keys that got merged show up as a wrong number. "a\0b" is
// index 6 and holds 106, "a" is index 7 and holds 107; if keys were cut at the NUL, the later
// write would win and key 6 would read 107.
TEST_F(PreferencesStoreTest, UnusualKeysAreStoredAsPlainData) {
  const std::vector<std::string> keys = {
      "",
      "'",
      "\"",
      "key'); DELETE FROM prefs; --",
      "Album1-Shape2-Element3-position",
      "ключ/恐竜/🦕",
      std::string("a\0b", 3),
      "a",
      std::string(20000, 'k'),
      "%_*?[]\\",
  };
  {
    PreferencesStore store = Open();
    for (std::size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i) + 100);
  }
  PreferencesStore store = Open();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store.GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
  }
  // Keys differing only after a NUL byte, or by a prefix, stay distinct.
  EXPECT_FALSE(store.HasKey(std::string("a\0c", 3)));
  EXPECT_FALSE(store.HasKey(std::string(19999, 'k')));
  // Deletion has to match the whole key as well: removing "a" must leave the longer key that
  // starts with it.
  store.DeleteKey("a");
  EXPECT_TRUE(store.HasKey(std::string("a\0b", 3)));
  EXPECT_EQ(Errors(), 0);
}

// Each block closes its store, so the next store can learn of the deletions only from the file.
// Deleting a key that was never set is allowed, and a value set after DeleteAll must survive the
// next opening.
TEST_F(PreferencesStoreTest, DeleteKeyAndDeleteAllPersist) {
  {
    PreferencesStore store = Open();
    store.SetInt("keep", 1);
    store.SetString("drop", "x");
    store.DeleteKey("drop");
    store.DeleteKey("never-set");
    EXPECT_FALSE(store.HasKey("drop"));
    EXPECT_EQ(store.GetString("drop", "gone"), "gone");
  }
  {
    PreferencesStore store = Open();
    EXPECT_TRUE(store.HasKey("keep"));
    EXPECT_FALSE(store.HasKey("drop"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("keep"));
    store.SetInt("after", 2);
  }
  PreferencesStore store = Open();
  EXPECT_FALSE(store.HasKey("keep"));
  EXPECT_EQ(store.GetInt("after"), 2);
}

// The writer is still open and Save has not been called when the reader opens, so whatever the
// reader finds was committed by the set and delete calls themselves.
TEST_F(PreferencesStoreTest, EverySetIsInTheFileBeforeItReturns) {
  PreferencesStore writer = Open();
  writer.SetInt("GameCoins", 310);
  writer.SetString("MixerName", "Robot");
  writer.DeleteKey("MixerName");
  // A second connection sees only what has been committed to the file.
  PreferencesStore reader = Open();
  EXPECT_EQ(reader.GetInt("GameCoins"), 310);
  EXPECT_FALSE(reader.HasKey("MixerName"));
  EXPECT_TRUE(writer.Save());
  EXPECT_EQ(Errors(), 0);
}

// Things that are not a usable preference database at the store's path. Each must be
// moved aside, logged as an error, and replaced by an empty working store.
TEST_F(PreferencesStoreTest, UnreadableFilesAreMovedAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    // Must leave an unusable file at the given path. The fixture is passed in for those cases that
    // need its helpers.
    std::function<void(PreferencesStoreTest&, const std::string&)> plant;
  };
  const std::vector<Case> cases = {
      {"garbage bytes",
       [](PreferencesStoreTest& t, const std::string& path) {
         std::string junk;
         // Repeatable bytes instead of random ones: i = 0, 1, 2 give 0, 138, 25, so the file does
         // not begin with SQLite's header text.
         for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 7919) % 251));
         t.WriteFile(path, junk);
       }},
      {"truncated header",
       [](PreferencesStoreTest& t, const std::string& path) { t.WriteFile(path, "SQLite format 3"); }},
      {"damaged table pages",
       [](PreferencesStoreTest& t, const std::string& path) {
         {
           PreferencesStore store = t.Open(path);
           // 400 values of 200 bytes make at least 80,000 bytes, far more than the three 4096-byte
           // pages demanded below. The block closes the store before the overwrite starts.
           for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
         }
         // Overwrite everything after the first page (schema and header stay intact).
         std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
         f.seekg(0, std::ios::end);
         const auto size = static_cast<std::size_t>(f.tellg());
         // Guarantees that there are pages to damage, and keeps the unsigned size - 4096 below
         // from wrapping around.
         ASSERT_GT(size, 4096u * 3);
         f.seekp(4096);
         const std::string junk(size - 4096, '\xA5');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
      {"another program's database",
       [](PreferencesStoreTest&, const std::string& path) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
         // A valid SQLite file whose prefs table has other columns, so neither a clean open nor
         // the table's name may be enough for the store to accept it.
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB)", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       }},
      {"another program's database without a prefs table",
       [](PreferencesStoreTest&, const std::string& path) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
         // Here no table clashes with the store's own, yet it must not simply add its table to a
         // database that belongs to something else.
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores (player TEXT, points INTEGER)", nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case keeps earlier leftovers out, so the check below can demand exactly
    // one file moved aside.
    TempDir caseDir;
    const std::string path = caseDir.File("prefs.sqlite");
    c.plant(*this, path);
    std::ifstream before(path, std::ios::binary);
    // Has to be read before the store opens the path, because opening moves this file away; the
    // renamed file is compared with it byte for byte.
    const std::string planted((std::istreambuf_iterator<char>(before)), {});
    // One of the cases opens a store through the fixture while planting. Clearing the log makes
    // the error count cover only the opening below.
    log_.clear();
    {
      PreferencesStore store = Open(path);
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_FALSE(store.HasKey("key1"));
      EXPECT_GE(Errors(), 1);
      store.SetInt("GameCoins", 190);
    }
    const auto aside = MovedAsideIn(caseDir.Path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream moved(aside[0], std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(moved)), {}), planted)
        << "the damaged file is kept as it was";
    log_.clear();
    // The replacement must be an ordinary database: a second opening finds the new value and logs
    // no error, so the recovery does not repeat at each start.
    PreferencesStore reopened = Open(path);
    EXPECT_EQ(reopened.GetInt("GameCoins"), 190);
    EXPECT_EQ(Errors(), 0);
  }
}

// A missing parent folder is neither created nor mistaken for a damaged file. Values still work
// for the life of the store, and the false results of IsPersistent and Save tell the caller that
// they will not outlive it.
TEST_F(PreferencesStoreTest, AnUnreachablePathKeepsValuesInMemoryOnly) {
  const std::string path = dir_.File("no-such-folder/prefs.sqlite");
  PreferencesStore store = Open(path);
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_GE(Errors(), 1);
  store.SetInt("GameCoins", 5);
  store.SetString("MixerName", "Robot");
  EXPECT_EQ(store.GetInt("GameCoins"), 5);
  EXPECT_EQ(store.GetString("MixerName"), "Robot");
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("no-such-folder")));
  EXPECT_TRUE(MovedAside().empty());
}

// Unlike the unreadable files above, a folder is not a damaged database, so it must stay where it
// is while the store falls back to memory.
TEST_F(PreferencesStoreTest, AFolderAtThePathIsNotMovedAside) {
  std::filesystem::create_directory(Path());
  PreferencesStore store = Open();
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_GE(Errors(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  EXPECT_TRUE(MovedAside().empty());
}

TEST_F(PreferencesStoreTest, AReadOnlyStoreReadsTheFileAndNeverWritesOrMovesIt) {
  {
    PreferencesStore saved = Open();
    saved.SetInt("GameCoins", 77);
    saved.SetString("MixerName", "Robot");
  }
  auto readAll = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The block above has closed the writing store, so these bytes are its final state and any later
  // difference comes from the read-only store.
  const std::string before = readAll(Path());
  auto openReadOnly = [&](const std::string& path) {
    PreferencesStoreSettings settings;
    settings.path = path;
    settings.readOnly = true;
    settings.log = [this](int level, const std::string& text) { log_.push_back({level, text}); };
    return PreferencesStore(std::move(settings));
  };
  {
    PreferencesStore store = openReadOnly(Path());
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("GameCoins", 0), 77);
    EXPECT_EQ(store.GetString("MixerName"), "Robot");
    // Changes to a read-only store take effect in memory and later reads follow them; only the
    // file stays as it was, which Save reports by returning false.
    store.SetInt("GameCoins", 5);
    store.DeleteKey("MixerName");
    EXPECT_EQ(store.GetInt("GameCoins", 0), 5);
    EXPECT_FALSE(store.HasKey("MixerName"));
    EXPECT_FALSE(store.Save());
  }
  EXPECT_EQ(readAll(Path()), before);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) names.push_back(entry.path().filename());
  // Demanding exactly this one name also rules out side files, such as a -wal or -shm file, left
  // by the read-only store.
  EXPECT_EQ(names, std::vector<std::string>{"prefs.sqlite"});

  // A damaged file is not the read-only store's to move aside.
  const std::string damaged = dir_.File("damaged.sqlite");
  WriteFile(damaged, "not a database at all, just text");
  PreferencesStore store = openReadOnly(damaged);
  EXPECT_EQ(store.GetInt("GameCoins", 200), 200);
  EXPECT_EQ(readAll(damaged), "not a database at all, just text");
  EXPECT_TRUE(MovedAside().empty());
}

TEST_F(PreferencesStoreTest, ABatchIsVisibleAtOnceAndReachesTheFileWhenItEnds) {
  PreferencesStore store = Open();
  // Asks through a connection of its own, which sees only committed rows. Asking the store would
  // prove nothing, since it shows a batch's values before they are committed.
  auto fileHas = [&](const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return found;
  };
  {
    engine::PreferencesBatch outer(store);
    store.SetInt("a", 1);
    {
      engine::PreferencesBatch inner(store);
      store.SetInt("b", 2);
    }
    EXPECT_EQ(store.GetInt("b", 0), 2);
    EXPECT_FALSE(fileHas("a"));  // the inner end writes nothing: the outer one does
    EXPECT_FALSE(fileHas("b"));
  }
  // Both keys appear once the destructor of the outer batch has run.
  EXPECT_TRUE(fileHas("a"));
  EXPECT_TRUE(fileHas("b"));
}

// No log callback is set, so the built-in one is used. Capturing starts before the store is
// constructed because the bad file is reported during opening, and the message must name the path.
TEST_F(PreferencesStoreTest, DefaultLogGoesToStandardError) {
  WriteFile(Path(), "definitely not a database, just some text that is long enough to matter");
  ::testing::internal::CaptureStderr();
  {
    PreferencesStoreSettings settings;
    settings.path = Path();
    PreferencesStore store(std::move(settings));
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error"), std::string::npos) << err;
  EXPECT_NE(err.find(Path()), std::string::npos) << err;
}

}  // namespace
