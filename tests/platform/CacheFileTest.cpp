// Files kept in the data folder's cache: what comes back is exactly what was kept, and
// anything else (damaged, foreign, older, cut short) is never handed over as good.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "engine/core/Engine.h"
#include "engine/platform/CacheFile.h"
#include "tests/platform/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class CacheFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.Ok());
    app.dataPath = dir.Path().string();
  }
  TempDir dir;
  ApplicationState app;
  const CacheFiles files{"thing", "THNG", 3};
  const std::string payload = std::string("some bytes\0with a zero", 22) + std::string(1000, 'x');
};

TEST_F(CacheFileTest, WhatIsKeptComesBackUnderItsKeyOnly) {
  const std::string path = files.PathFor(app, 0x1234abcdULL);
  EXPECT_EQ(path, (dir.Path() / "cache" / "thing-000000001234abcd.bin").string());
  EXPECT_EQ(files.Read(path, 0x1234abcdULL, 1 << 20).status, CacheReadStatus::Missing);
  ASSERT_TRUE(files.Write(path, 0x1234abcdULL, payload));
  CacheReadResult r = files.Read(path, 0x1234abcdULL, 1 << 20);
  ASSERT_TRUE(r.ok()) << r.why;
  EXPECT_EQ(r.payload, payload);
  EXPECT_EQ(Names(dir.Path() / "cache"), std::vector<std::string>{"thing-000000001234abcd.bin"})
      << "no half-written file left beside it";

  // New content: the old file is reported as out of date, and writing the new one
  // removes it (but nothing of another stem).
  const std::string next = files.PathFor(app, 0x99ULL);
  const CacheFiles other{"thing2", "THNG", 3};
  ASSERT_TRUE(other.Write(other.PathFor(app, 0x5ULL), 0x5ULL, "other"));
  EXPECT_EQ(files.Read(next, 0x99ULL, 1 << 20).status, CacheReadStatus::Stale);
  ASSERT_TRUE(files.Write(next, 0x99ULL, "new"));
  EXPECT_EQ(Names(dir.Path() / "cache"),
            (std::vector<std::string>{"thing-0000000000000099.bin", "thing2-0000000000000005.bin"}));
  EXPECT_EQ(files.Read(next, 0x99ULL, 1 << 20).payload, "new");
}

TEST_F(CacheFileTest, AStemThatKeepsAllHoldsOneFilePerKey) {
  const CacheFiles many{"ground", "GRND", 1, CacheFiles::Keep::All};
  ASSERT_TRUE(many.Write(many.PathFor(app, 1), 1, "meadow"));
  ASSERT_TRUE(many.Write(many.PathFor(app, 2), 2, "island"));
  EXPECT_EQ(many.Read(many.PathFor(app, 1), 1, 100).payload, "meadow");
  EXPECT_EQ(many.Read(many.PathFor(app, 2), 2, 100).payload, "island");
  EXPECT_EQ(many.Read(many.PathFor(app, 3), 3, 100).status, CacheReadStatus::Missing)
      << "a new key is just not made yet, not out of date";
}

TEST_F(CacheFileTest, NoWritableDataFolderMeansNoCache) {
  ApplicationState none;
  none.dataPath.clear();
  EXPECT_EQ(files.PathFor(none, 1), "");
  ApplicationState readOnly = app;
  readOnly.dataWritable = false;
  EXPECT_EQ(files.PathFor(readOnly, 1), "");
  EXPECT_FALSE(files.Write("", 1, payload));
  EXPECT_EQ(files.Read("", 1, 100).status, CacheReadStatus::Missing);
}

TEST_F(CacheFileTest, AnythingButAnIntactFileOfThisKindIsRefused) {
  const uint64_t key = 77;
  const std::string path = files.PathFor(app, key);
  ASSERT_TRUE(files.Write(path, key, payload));
  const std::string good = Slurp(path);
  auto flip = [](size_t at) {
    return [at](std::string& b) { b[at] = static_cast<char>(b[at] ^ 0x40); };
  };
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    CacheReadStatus expected;
  };
  const Case cases[] = {
      {"empty", [](std::string& b) { b.clear(); }, CacheReadStatus::Damaged},
      {"shorter than the header", [](std::string& b) { b.resize(20); }, CacheReadStatus::Damaged},
      {"cut in the payload", [](std::string& b) { b.resize(b.size() - 1); }, CacheReadStatus::Damaged},
      {"bytes appended", [](std::string& b) { b += "zz"; }, CacheReadStatus::Damaged},
      {"a payload byte changed", flip(32 + 500), CacheReadStatus::Damaged},
      {"the last payload byte changed", [](std::string& b) { b.back() ^= 1; }, CacheReadStatus::Damaged},
      {"another kind's tag", flip(0), CacheReadStatus::Damaged},
      {"another key inside", flip(8), CacheReadStatus::Damaged},
      {"the checksum changed", flip(24), CacheReadStatus::Damaged},
      {"an older format", [](std::string& b) { b[4] = 2; }, CacheReadStatus::Stale},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    Spit(path, bytes);
    CacheReadResult r = files.Read(path, key, 1 << 20);
    EXPECT_EQ(r.status, c.expected) << c.what;
    EXPECT_TRUE(r.payload.empty()) << c.what;
    EXPECT_FALSE(r.why.empty()) << c.what;
  }
  // Bigger than the caller allows: not read at all.
  Spit(path, good);
  EXPECT_EQ(files.Read(path, key, 100).status, CacheReadStatus::Damaged);
  // Something that is not a regular file where the cache file should be: refused, and
  // never blocks (a FIFO would wait for a writer forever).
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(files.Read(path, key, 1 << 20).status, CacheReadStatus::Damaged);
  fs::remove(path);
  // And a good file is then written over whatever was there.
  ASSERT_TRUE(files.Write(path, key, payload));
  EXPECT_EQ(files.Read(path, key, 1 << 20).payload, payload);
}

TEST_F(CacheFileTest, WhatAnotherWriterLeftHalfDoneDoesNotStopAWrite) {
  // Another game on the same folder is writing (or died writing) its own half-made copy.
  const std::string path = files.PathFor(app, 9);
  fs::create_directories(dir.Path() / "cache");
  Spit(path + ".1.part", "half");
  fs::create_directories(path + ".part");
  ASSERT_TRUE(files.Write(path, 9, payload));
  EXPECT_EQ(files.Read(path, 9, 1 << 20).payload, payload);
  EXPECT_EQ(Slurp(path + ".1.part"), "half") << "not ours to touch";
}

TEST_F(CacheFileTest, AFolderThatTakesNoFilesKeepsNothing) {
  // The cache folder's place is taken by a file: nothing can be written under it.
  Spit((dir.Path() / "cache").string(), "not a folder");
  const std::string path = files.PathFor(app, 5);
  EXPECT_FALSE(files.Write(path, 5, payload));
  EXPECT_EQ(files.Read(path, 5, 1 << 20).status, CacheReadStatus::Missing);
}

TEST(ContentHash, TellsApartWhatWasFedAndHowItWasSplit) {
  EXPECT_EQ(ContentHash().Text("abc").value(), ContentHash().Text("abc").value());
  EXPECT_NE(ContentHash().Text("ab").Text("c").value(), ContentHash().Text("a").Text("bc").value());
  EXPECT_NE(ContentHash().Value(1.0f).value(), ContentHash().Value(-1.0f).value());
}

}  // namespace
