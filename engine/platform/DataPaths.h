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
  /// file can be written in it. On failure returns nullopt and sets `error` to a
  /// sentence naming the folder and the reason.
  static std::optional<DataPaths> Prepare(std::string_view dataDir, std::string* error = nullptr);

  /// "$XDG_DATA_HOME/dino" when XDG_DATA_HOME is an absolute path, else
  /// "$HOME/.local/share/dino"; empty when neither variable gives a usable folder.
  static std::string DefaultDataDir();
  /// The same rule on given values (empty meaning unset).
  static std::string DefaultDataDir(std::string_view xdgDataHome, std::string_view home);

  /// The prepared folder, absolute.
  const std::string& Root() const { return root_; }
  /// Root() + "/prefs.sqlite".
  std::string PreferencesFile() const;

 private:
  explicit DataPaths(std::string root) : root_(std::move(root)) {}
  std::string root_;
};

}  // namespace engine
