#pragma once
// Where screenshots go: the first storage directory that passes a write test. On a
// phone that is the app's own folder on internal storage, then the memory card; on the
// desktop (and in tests) only the game's data folder is a candidate. The list is built
// once per engine and cached.
#include <optional>
#include <string>
#include <vector>

class ScreenShotPath {
 public:
  // Candidate directories that passed the write test, in order of preference.
  static const std::vector<std::string>& persistentDataPaths();
  // The first of them; empty when none is writable.
  static std::optional<std::string> persistentDataPath();

  // "/" + the components joined by "/", when that directory is usable: its parent
  // exists, it exists or can be made, and a file can be written in it and removed.
  // Empty otherwise (the reason is logged).
  static std::string UsablePath(const std::vector<std::string>& components);
  // The same test on a ready path.
  static bool IsUsable(const std::string& path);

  // Forgets the cached list (a new engine does this).
  static void Reset();

 private:
  static std::optional<std::vector<std::string>> _persistentDataPaths;
};
