#pragma once
// The game's persistent key-value preferences: one PreferencesStore per engine, at
// <data-dir>/prefs.sqlite (in memory only when the engine has no data folder, as in
// most tests). The PlayerPrefs facade reads the current engine's store.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/PreferencesStore.h"

namespace engine {

class PlayerPrefsSystem final : public EngineSystem {
 public:
  explicit PlayerPrefsSystem(Engine& engine);
  // Opened on first use at <dataPath>/prefs.sqlite, and opened again there whenever the
  // engine's data folder has changed since, so values set after a late --data-dir still
  // land in that folder.
  PreferencesStore& store();
  // Reopens the store at `path` (empty: in memory) and keeps it there whatever the data
  // folder says later.
  void Open(const std::string& path);

 private:
  void OpenAt(const std::string& path);

  Engine& engine_;
  std::unique_ptr<PreferencesStore> store_;
  // The data folder the store was opened for; unset after an explicit Open.
  std::optional<std::string> openedFor_;
};

namespace PlayerPrefs {
int GetInt(const std::string& key, int defaultValue = 0);
float GetFloat(const std::string& key, float defaultValue = 0);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetInt(const std::string& key, int value);
void SetFloat(const std::string& key, float value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
// Flushes to storage; every Set is already crash-safe when it returns.
void Save();
// The sets and deletes made while a Batch lives reach the file together, in one
// transaction, when it ends (see PreferencesStore::BeginBatch).
class Batch {
 public:
  Batch();

 private:
  PreferencesBatch batch_;
};
}  // namespace PlayerPrefs

}  // namespace engine
