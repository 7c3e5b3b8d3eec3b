#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct PreferencesStoreSettings {
  /// Levels passed to `log`.
  static constexpr int kLogInfo = 0;
  static constexpr int kLogWarning = 1;
  static constexpr int kLogError = 2;

  /// Database file; the game uses "<data-dir>/prefs.sqlite". Its folder must exist.
  /// Empty: the values live in memory only, without complaint (tests, no data folder).
  std::string path;
  /// Reads the file's values in and never writes, moves or creates anything: the game on
  /// a read-only or full data folder keeps its changes in memory for the run
  /// (IsPersistent() is false) and leaves the old store exactly as it was.
  bool readOnly = false;
  /// Receives every message of the store (level 0 info, 1 warning, 2 error).
  /// Empty: messages go to stderr. Called on the thread that uses the store.
  std::function<void(int level, const std::string& message)> log;
};

/// Persistent key-value preferences with three kinds of value: 32-bit int, 32-bit float
/// and string. Keys are arbitrary byte strings.
///
/// Reads come from an in-memory copy and never touch the disk. Every Set/Delete is
/// committed to the SQLite file (WAL) before it returns, so a process killed at any
/// moment keeps all completed writes and never leaves a broken file; Save() additionally
/// syncs the file to storage so the values survive a power cut too.
///
/// A file that is not a readable preference database is renamed to
/// "<path>.corrupt-<timestamp>" with an error logged, and the store starts empty. If no
/// file can be used at all, the store keeps working in memory only (IsPersistent() is
/// false) so the game still runs.
///
/// Not thread-safe: use one store from one thread (the main thread).
class PreferencesStore {
 public:
  explicit PreferencesStore(PreferencesStoreSettings settings);
  /// Flushes whatever is pending and closes the file.
  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;
  /// A moved-from store may only be destroyed or assigned to.
  PreferencesStore(PreferencesStore&&) noexcept;
  PreferencesStore& operator=(PreferencesStore&&) noexcept;

  /// Value of `key`, or `defaultValue` when the key is absent or holds another kind.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  /// Stores the value (replacing a value of any kind); visible to Get at once.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Between BeginBatch and CommitBatch, changes are visible to Get at once but reach the
  /// file together, in one transaction, at CommitBatch: a process killed in between
  /// keeps none of them, so values that only make sense together (a saved history)
  /// never mix two saves. Batches nest; the outermost CommitBatch writes.
  void BeginBatch();
  /// False when the batch's changes could not be written (they stay pending, as any
  /// failed write, for the next write or Save()).
  bool CommitBatch();

  /// Writes anything still pending (after an earlier write error) and syncs the file to
  /// storage. Returns false, with an error logged, when the values are not all on disk.
  bool Save();

  /// False when the store could not open any file and keeps values in memory only.
  bool IsPersistent() const;
  const std::string& Path() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// BeginBatch on construction, CommitBatch on destruction.
class PreferencesBatch {
 public:
  explicit PreferencesBatch(PreferencesStore& store) : store_(store) { store_.BeginBatch(); }
  ~PreferencesBatch() { store_.CommitBatch(); }
  PreferencesBatch(const PreferencesBatch&) = delete;
  PreferencesBatch& operator=(const PreferencesBatch&) = delete;

 private:
  PreferencesStore& store_;
};

}  // namespace engine
