/*
 * Keeps one lazily opened preferences store per engine and lets the free functions reach the
 * current engine's one. Each of them goes through store(), which first compares the data folder
 * with the one the store was opened for and reopens on a difference.
 */
#include "engine/platform/PlayerPrefs.h"

#include <filesystem>

namespace engine {

PlayerPrefsSystem::PlayerPrefsSystem(Engine& engine) : engine_(engine) {}

void PlayerPrefsSystem::Open(const std::string& path) {
  OpenAt(path);
  // With openedFor_ unset, store() skips the folder comparison, which is what pins this path.
  openedFor_.reset();
}

void PlayerPrefsSystem::OpenAt(const std::string& path) {
  PreferencesStoreSettings settings;
  settings.path = path;
  // Read once per opening: a later change of dataWritable has no effect until the store is
  // reopened.
  settings.readOnly = !engine_.application().dataWritable;
  // The store can still log from its destructor, when the last flush fails, so the engine's log
  // has to outlive it.
  Engine* eng = &engine_;
  settings.log = [eng](int level, const std::string& message) {
    LogLevel l = level >= PreferencesStoreSettings::kLogError     ? LogLevel::Error
                 : level >= PreferencesStoreSettings::kLogWarning ? LogLevel::Warning
                                                                  : LogLevel::Info;
    eng->log().Write(l, message);
  };
  // Assignment alone would build the new store first, and at the same path it would load values
  // without the old one's pending changes.
  store_.reset();  // the old store flushes and closes first
  store_ = std::make_unique<PreferencesStore>(std::move(settings));
}

PreferencesStore& PlayerPrefsSystem::store() {
  const std::string& dir = engine_.application().dataPath;
  if (!store_ || (openedFor_ && *openedFor_ != dir)) {
    // An empty folder gives an empty path, hence a store in memory only.
    OpenAt(dir.empty() ? std::string() : (std::filesystem::path(dir) / "prefs.sqlite").string());
    openedFor_ = dir;
  }
  return *store_;
}

namespace PlayerPrefs {
static PreferencesStore& S() { return Engine::Get().System<PlayerPrefsSystem>().store(); }
int GetInt(const std::string& key, int defaultValue) { return S().GetInt(key, defaultValue); }
float GetFloat(const std::string& key, float defaultValue) { return S().GetFloat(key, defaultValue); }
std::string GetString(const std::string& key, const std::string& defaultValue) {
  return S().GetString(key, defaultValue);
}
void SetInt(const std::string& key, int value) { S().SetInt(key, value); }
void SetFloat(const std::string& key, float value) { S().SetFloat(key, value); }
void SetString(const std::string& key, const std::string& value) { S().SetString(key, value); }
bool HasKey(const std::string& key) { return S().HasKey(key); }
void DeleteKey(const std::string& key) { S().DeleteKey(key); }
void DeleteAll() { S().DeleteAll(); }
void Save() { S().Save(); }
Batch::Batch() : batch_(S()) {}
}  // namespace PlayerPrefs

}  // namespace engine
