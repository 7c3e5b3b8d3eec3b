// The game on a data folder that takes no writes: a read-only folder and a full disk.
// It must start, play with the saved values, keep its changes for the run only, say so,
// and leave the old store exactly as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/PreferencesStore.h"
#include "tests/e2e/RunDino.h"

namespace fs = std::filesystem;

namespace {

using e2e::Dino;
using e2e::RunResult;

// Runs the real game on a data folder that cannot be written and checks that it still ends
// normally and changes nothing on disk. The fixture saves two values through PreferencesStore and
// keeps the file's bytes; a test then blocks writing, runs the game, and compares the bytes and
// the folder's contents. Blocking is done by permissions or the immutable flag, by a file-size
// limit in a forked child, or by a path that cannot become a folder. Whatever is locked must be
// unlocked before TearDown can delete the folder.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Root ignores permission bits, so as root the folder is made immutable instead.
bool SetImmutable(const fs::path& dir, bool on) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    // Only this one bit changes; the flags read above are written back as they were.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// Finds out by trying, since neither permissions nor flags tell for sure. The probe is removed
// again because ExpectStoreUntouched fails on any file other than the store.
bool CanCreateFileIn(const fs::path& dir) {
  const fs::path probe = dir / "probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  fs::remove(probe);
  return true;
}

class DataFolderFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time in separate folders.
    root = fs::temp_directory_path() /
           ("dino-data-faults-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    data = root / "data";
    fs::create_directories(data);
    engine::PreferencesStoreSettings settings;
    settings.path = (data / "prefs.sqlite").string();
    {
      // The inner block destroys the store before its file is read below, so the kept bytes are
      // those of a closed store.
      engine::PreferencesStore saved(settings);
      saved.SetInt("GameCoins", 77);
      saved.SetInt("CurrentSkin", 3);
    }
    savedBytes = ReadAll(data / "prefs.sqlite");
    ASSERT_FALSE(savedBytes.empty());
  }
  void TearDown() override {
    // The flag goes first: while it is set, neither the permissions can be changed nor the
    // contents deleted.
    if (immutable) SetImmutable(data, false);
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root);
  }
  // The script lies in root, beside the data folder, so it can be written while data is locked and
  // does not count as a new file there.
  std::string Script(const std::string& text) {
    auto path = root / "play.txt";
    std::ofstream(path) << text;
    return path.string();
  }
  void ExpectStoreUntouched() {
    // If the flag cannot be lifted, immutable stays true and TearDown tries once more.
    if (immutable) immutable = !SetImmutable(data, false);
    EXPECT_EQ(ReadAll(data / "prefs.sqlite"), savedBytes);
    for (const auto& entry : fs::directory_iterator(data))
      EXPECT_EQ(entry.path().filename(), "prefs.sqlite") << "new file " << entry.path();
  }

  // The saved values are there, a change holds for the run, the run ends normally.
  const char* kPlay =
      "wait 3\n"
      "expect-pref GameCoins 77\n"
      "expect-pref CurrentSkin 3\n"
      "set-pref GameCoins 5\n"
      "expect-pref GameCoins 5\n"
      "wait 1\n";

  fs::path root, data;
  std::string savedBytes;
  bool immutable = false;
};

TEST_F(DataFolderFaultsTest, AReadOnlyFolderStartsTheGameWithTheSavedValuesInMemory) {
  if (::geteuid() == 0) {
    immutable = SetImmutable(data, true);
  } else {
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
  }
  // Also covers root on a file system that refuses the immutable flag: SetImmutable returned false
  // and the folder is still writable.
  if (CanCreateFileIn(data)) GTEST_SKIP() << "this file system lets every write through; nothing to test";

  RunResult r = Dino({"--headless", "--data-dir", data.string(), "--script", Script(kPlay)});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("warning: cannot write in data folder"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing is saved this run"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("(not written)"), std::string::npos) << r.out;
  ExpectStoreUntouched();
}

TEST_F(DataFolderFaultsTest, AFullDiskStartsTheGameWithTheSavedValuesInMemory) {
  // A file-size limit of zero fails every write the way a full disk does.
  std::string script = Script(kPlay);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The limit is set in a child because a lowered hard limit cannot be raised again by an ordinary
  // process; the test itself must go on writing. The script was written before this point for the
  // same reason.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    // By default this signal kills a process that passes the limit; ignored, the write just
    // returns an error. Programs started from here inherit both the ignored signal and the limit.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RunResult r = Dino({"--headless", "--data-dir", data.string(), "--script", script});
    // The report goes through a pipe, which the file-size limit does not touch. Its first line is
    // the exit code.
    const std::string report = std::to_string(r.code) + "\n" + r.err;
    (void)!::write(pipeFds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[4096];
  // Reads until the child's end closes, and before waitpid: a child with more to say than the pipe
  // holds would otherwise wait forever.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the game died: " << report;
  // Two characters, so that a code such as 10 does not pass for 0.
  EXPECT_EQ(report.substr(0, 2), "0\n") << report;
  EXPECT_NE(report.find("nothing is saved this run"), std::string::npos) << report;
  ExpectStoreUntouched();
}

TEST_F(DataFolderFaultsTest, AFolderThatCannotBeMadeRunsWithNothingSaved) {
  // A plain file stands where a parent folder is needed, so creating the folder fails even for
  // root.
  std::ofstream(root / "a-file") << "x";
  RunResult r = Dino({"--headless", "--seconds", "2", "--data-dir", (root / "a-file" / "data").string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("cannot create data folder"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("data in memory only"), std::string::npos) << r.out;
}

}  // namespace
