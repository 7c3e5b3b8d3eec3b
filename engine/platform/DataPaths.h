#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The folder where the game keeps what it writes (preferences, caches, screenshots).
class DataPaths {
 public:
  /// Uses `dataDir` when it is not empty (the game's --data-dir), otherwise
  /// DefaultDataDir(). Creates the folder with its parents if missing and checks that a
  /// file can be written in it. A folder that exists but takes no writes (read-only,
  /// full) is still returned, with Writable() false and `error` saying why, so the game
  /// can read what it saved before. When no folder can be named or made, returns
  /// nullopt and sets `error` to a sentence naming the folder and the reason.
  static std::optional<DataPaths> Prepare(std::string_view dataDir, std::string* error = nullptr);

  /// "$XDG_DATA_HOME/dino" when XDG_DATA_HOME is an absolute path, else
  /// "$HOME/.local/share/dino"; empty when neither variable gives a usable folder.
  static std::string DefaultDataDir();
  /// The same rule on given values (empty meaning unset).
  static std::string DefaultDataDir(std::string_view xdgDataHome, std::string_view home);

  /// The prepared folder, absolute.
  const std::string& Root() const { return root_; }
  /// False when a test file could not be written in it.
  bool Writable() const { return writable_; }
  /// Root() + "/prefs.sqlite".
  std::string PreferencesFile() const;

 private:
  DataPaths(std::string root, bool writable) : root_(std::move(root)), writable_(writable) {}
  std::string root_;
  bool writable_ = true;
};

}  // namespace engine
