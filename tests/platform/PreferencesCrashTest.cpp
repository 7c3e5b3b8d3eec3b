// A writer process is killed with SIGKILL at random moments, again and again, while it
// writes and saves preferences; after each kill the store must open cleanly and hold
// exactly the state of some point between the last reported save and the next one.
#include "engine/platform/PreferencesStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/TempDir.h"

using engine::PreferencesStore;
using engine::PreferencesStoreSettings;

namespace {

constexpr int kTextKeys = 50;

std::string TextKey(int i) { return "text/" + std::to_string(i % kTextKeys); }

// Every tenth value spills over several database pages, so a kill can land inside a
// multi-page write.
std::string TextValue(int i) {
  const std::size_t length = i % 10 == 0 ? 6000 : static_cast<std::size_t>(i % 300);
  return std::string(length, static_cast<char>('a' + i % 26)) + "#" + std::to_string(i);
}

// One step of the writer. The counter goes last so that a counter of c means steps
// 1..c are complete; only step c + 1 may be partly there.
void WriteStep(PreferencesStore& store, int i) {
  store.SetString(TextKey(i), TextValue(i));
  store.SetFloat("half", static_cast<float>(i) * 0.5f);
  if (i % 7 == 0) {
    store.DeleteKey("odd");
  } else {
    store.SetInt("odd", i);
  }
  store.SetInt("counter", i);
}

[[noreturn]] void RunWriter(const std::string& path, int reportFd) {
  PreferencesStoreSettings settings;
  settings.path = path;
  settings.log = [](int level, const std::string&) {
    if (level == PreferencesStoreSettings::kLogError) ::_exit(3);
  };
  PreferencesStore store(std::move(settings));
  for (int i = store.GetInt("counter", 0) + 1;; ++i) {
    WriteStep(store, i);
    if (!store.Save()) ::_exit(4);
    const std::int32_t saved = i;
    if (::write(reportFd, &saved, sizeof saved) != sizeof saved) ::_exit(5);
  }
}

// True when the store holds the state after step `c`, with any prefix of step c + 1's
// writes on top.
::testing::AssertionResult HoldsStateOf(const PreferencesStore& store, int c) {
  // The partial step writes the text, then "half", then "odd", in that order.
  const bool nextText = store.GetString(TextKey(c + 1)) == TextValue(c + 1);
  const bool nextHalf = store.GetFloat("half", -1.0f) == static_cast<float>(c + 1) * 0.5f;
  const bool nextOdd = (c + 1) % 7 == 0 ? !store.HasKey("odd") : store.GetInt("odd", -1) == c + 1;
  const bool oddAsAtC = c % 7 == 0 ? !store.HasKey("odd") : store.GetInt("odd", -1) == c;
  if (nextHalf && !nextText) return ::testing::AssertionFailure() << "step " << c + 1 << " written out of order";

  for (int k = 0; k < kTextKeys; ++k) {
    if (k == (c + 1) % kTextKeys && nextText) continue;
    int last = c - ((c - k) % kTextKeys + kTextKeys) % kTextKeys;  // latest step <= c with this key
    const std::string key = "text/" + std::to_string(k);
    if (last < 1) {
      if (store.HasKey(key)) return ::testing::AssertionFailure() << key << " should not exist yet";
    } else if (store.GetString(key, "<absent>") != TextValue(last)) {
      return ::testing::AssertionFailure() << key << " does not hold step " << last << "'s value";
    }
  }
  if (c >= 1 && !nextHalf && store.GetFloat("half", -1.0f) != static_cast<float>(c) * 0.5f) {
    return ::testing::AssertionFailure() << "\"half\" lost step " << c;
  }
  if (c >= 1 && !oddAsAtC && !(nextHalf && nextOdd)) {
    return ::testing::AssertionFailure() << "\"odd\" is neither step " << c << " nor " << c + 1;
  }
  return ::testing::AssertionSuccess();
}

TEST(PreferencesCrashTest, KilledWritersNeverLoseSavedValuesOrCorruptTheStore) {
  TempDir dir;
  ASSERT_TRUE(dir.Ok());
  const std::string path = dir.File("prefs.sqlite");
  std::mt19937 random(20231003);
  std::uniform_int_distribution<int> delayMs(1, 40);

  int floor = 0;  // no reopened store may hold less than this
  int totalReports = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      RunWriter(path, fds[1]);
    }
    ::close(fds[1]);
    int lastReported = 0;
    std::int32_t value = 0;
    // Every other round the kill waits for a first save, so the rounds make progress
    // however slowly a loaded machine starts the writer; the others may still land
    // while it opens the store.
    if (round % 2 == 1 && ::read(fds[0], &value, sizeof value) == sizeof value) {
      lastReported = static_cast<int>(value);
      ++totalReports;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with code " << WEXITSTATUS(status);

    while (::read(fds[0], &value, sizeof value) == sizeof value) {
      lastReported = std::max(lastReported, static_cast<int>(value));
      ++totalReports;
    }
    ::close(fds[0]);
    floor = std::max(floor, lastReported);

    std::vector<std::string> errors;
    PreferencesStoreSettings settings;
    settings.path = path;
    settings.log = [&errors](int level, const std::string& text) {
      if (level >= PreferencesStoreSettings::kLogWarning) errors.push_back(text);
    };
    const PreferencesStore store(std::move(settings));
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(store.IsPersistent());
    const int c = store.GetInt("counter", 0);
    ASSERT_GE(c, floor) << "a saved value was lost";
    ASSERT_LE(c, floor + 1) << "the store holds a step nobody wrote";
    ASSERT_TRUE(HoldsStateOf(store, c));
    floor = c;
  }
  // Without progress the kills would prove nothing; the waiting rounds ensure some.
  EXPECT_GE(totalReports, 15);
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
  }
}

// A batch is all or nothing: a writer that rewrites forty keys together, batch after
// batch, is killed mid-way again and again; every key must always hold the same step.
TEST(PreferencesCrashTest, AKilledBatchLeavesAllOfItOrNoneOfIt) {
  TempDir dir;
  ASSERT_TRUE(dir.Ok());
  const std::string path = dir.File("prefs.sqlite");
  constexpr int kKeys = 40;
  std::mt19937 random(20240101);
  std::uniform_int_distribution<int> delayMs(1, 25);
  int batchesSeen = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PreferencesStoreSettings settings;
      settings.path = path;
      PreferencesStore store(std::move(settings));
      for (int i = store.GetInt("step/0", 0) + 1;; ++i) {
        engine::PreferencesBatch batch(store);
        for (int k = 0; k < kKeys; ++k) store.SetInt("step/" + std::to_string(k), i);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    PreferencesStoreSettings settings;
    settings.path = path;
    const PreferencesStore store(std::move(settings));
    const int first = store.GetInt("step/0", 0);
    for (int k = 1; k < kKeys; ++k) ASSERT_EQ(store.GetInt("step/" + std::to_string(k), 0), first) << "key " << k;
    batchesSeen = std::max(batchesSeen, first);
  }
  EXPECT_GT(batchesSeen, 0) << "no batch ever reached the file";
}

}  // namespace
