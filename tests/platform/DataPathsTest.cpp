/*
 * Checks how the data folder is chosen, created and tested for writing. The default-folder rules
 * are tried on plain strings, while the Prepare tests work on the real file system, mostly inside
 * a TempDir made for each test. Prepare reports in two ways, through an optional result and an
 * error text, and the failure cases check both together.
 */
#include "engine/platform/DataPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"

using engine::DataPaths;

namespace {

TEST(DataPathsTest, DefaultFolderFollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // A relative path counts as not set: "relative/data" falls through to the home folder, and a
  // relative home gives an empty result, meaning no default folder.
  const std::vector<Case> cases = {
      {"/x/data", "/home/p", "/x/data/dino"},
      {"/x/data/", "/home/p", "/x/data/dino"},
      {"", "/home/p", "/home/p/.local/share/dino"},
      {"relative/data", "/home/p", "/home/p/.local/share/dino"},
      {"", "", ""},
      {"", "relative-home", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg) + " | " + c.home);
    EXPECT_EQ(DataPaths::DefaultDataDir(c.xdg, c.home), c.expected);
  }
}

TEST(DataPathsTest, PrepareCreatesTheFolderWithItsParents) {
  TempDir dir;
  ASSERT_TRUE(dir.Ok());
  // The trailing slash is deliberate: Root() must come back without it.
  const std::string wanted = dir.File("a/b/dino/");
  std::string error;
  const auto paths = DataPaths::Prepare(wanted, &error);
  ASSERT_TRUE(paths) << error;
  EXPECT_EQ(paths->Root(), dir.File("a/b/dino"));
  EXPECT_TRUE(std::filesystem::is_directory(paths->Root()));
  EXPECT_EQ(paths->PreferencesFile(), dir.File("a/b/dino/prefs.sqlite"));
  EXPECT_TRUE(std::filesystem::is_empty(paths->Root())) << "the write probe is removed";

  // Preparing an existing folder again works and keeps what is in it.
  std::ofstream(paths->PreferencesFile()) << "x";
  const auto again = DataPaths::Prepare(wanted, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_TRUE(std::filesystem::exists(again->PreferencesFile()));
}

TEST(DataPathsTest, WithoutAnOverrideTheEnvironmentDecides) {
  TempDir dir;
  ASSERT_TRUE(dir.Ok());
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer from getenv; nullopt keeps "was not set"
  // apart from "was set to empty".
  const std::optional<std::string> saved = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
  ::setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  std::string error;
  const auto paths = DataPaths::Prepare("", &error);
  // Put back before the first ASSERT, which returns from the test on failure and would leave later
  // tests in this process with the changed variable.
  if (saved) {
    ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  ASSERT_TRUE(paths) << error;
  EXPECT_EQ(paths->Root(), dir.File("dino"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("dino")));
}

TEST(DataPathsTest, UnusableFoldersGiveAClearError) {
  TempDir dir;
  ASSERT_TRUE(dir.Ok());
  // Used twice below: as the data folder itself, and as a parent under which no folder can be
  // created.
  std::ofstream(dir.File("plain-file")) << "x";
  struct Case {
    std::string path;
    const char* expectedText;
  };
  // /proc refuses new files even to root, so these hold whoever runs the tests.
  const std::vector<Case> cases = {
      {dir.File("plain-file"), "is not a folder"},
      {dir.File("plain-file/dino"), "cannot create data folder"},
      {"/proc/dino-test-data", "cannot create data folder"},
      {"/proc", "cannot write in data folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    auto paths = DataPaths::Prepare(c.path, &error);
    // A folder that exists but takes no writes is still handed back, marked, so the
    // game can read what it saved before; the others give nothing.
    if (paths) EXPECT_FALSE(paths->Writable());
    EXPECT_EQ(paths.has_value(), c.path == "/proc");
    // The text must name both the reason and the path as it was passed in.
    EXPECT_NE(error.find(c.expectedText), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
}

}  // namespace
