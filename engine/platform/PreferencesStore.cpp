#include "engine/platform/PreferencesStore.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

namespace engine {
namespace {

// Stored in the `kind` column. The kind is kept apart from SQLite's storage class
// because SQLite turns a NaN into NULL, which would otherwise lose the value's kind.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;

using Value = std::variant<std::int32_t, float, std::string>;

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
struct KeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// How an attempt to open the file ended. Only a file that SQLite itself calls damaged,
// or that is not ours, is moved aside: a locked or unreachable file belongs to someone
// (another instance, a full disk) and renaming it would throw good values away.
enum class OpenOutcome { Ok, Corrupt, Unusable };

bool IsCorruptionCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

struct PreferencesStore::Impl {
  PreferencesStoreSettings settings;
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;

  std::unordered_map<std::string, Value, KeyHash, KeyEqual> cache;
  // Keys whose cached state is not yet in the file. Keeping keys rather than a log of
  // operations bounds this by the number of keys even if the disk stays unwritable.
  std::unordered_set<std::string, KeyHash, KeyEqual> dirty;
  bool clearPending = false;
  bool writeFailing = false;
  int batchDepth = 0;

  explicit Impl(PreferencesStoreSettings s) : settings(std::move(s)) {}

  void Log(int level, const std::string& message) const {
    if (settings.log) {
      settings.log(level, message);
      return;
    }
    static constexpr const char* kNames[] = {"info", "warning", "error"};
    const char* name = level >= 0 && level <= 2 ? kNames[level] : "log";
    std::fprintf(stderr, "[prefs] %s: %s\n", name, message.c_str());
  }

  std::string DbError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  void Close() {
    for (sqlite3_stmt** stmt : {&begin, &commit, &rollback, &upsert, &erase, &eraseAll}) {
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
    if (db) {
      sqlite3_close(db);
      db = nullptr;
    }
  }

  // Runs a statement that returns at most one text row; `firstColumn` gets that text.
  int ExecOne(const char* sql, std::string* firstColumn = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      return rc;
    }
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && firstColumn) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      *firstColumn = text ? text : "";
    }
    const int finalRc = sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
      return finalRc == SQLITE_OK ? SQLITE_OK : finalRc;
    }
    return rc;
  }

  OpenOutcome Fail(int rc, const std::string& what) {
    const OpenOutcome outcome = IsCorruptionCode(rc) ? OpenOutcome::Corrupt : OpenOutcome::Unusable;
    Log(PreferencesStoreSettings::kLogError, "preferences file '" + settings.path + "': " + what + ": " + DbError());
    Close();
    return outcome;
  }

  OpenOutcome TryOpen() {
    int rc = sqlite3_open_v2(settings.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      return Fail(rc, "cannot open");
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);

    // Everything up to the layout check only reads: a file that turns out not to be
    // ours must be moved aside exactly as it was found, and switching it to WAL would
    // already rewrite its header. The first read fails for a file that is no database.
    std::string check;
    rc = ExecOne("PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) {
      return Fail(rc, "integrity check failed");
    }
    if (check != "ok") {
      Log(PreferencesStoreSettings::kLogError, "preferences file '" + settings.path + "' is damaged: " + check);
      Close();
      return OpenOutcome::Corrupt;
    }
    if (const OpenOutcome layout = CheckLayout(); layout != OpenOutcome::Ok) {
      return layout;
    }

    std::string mode;
    rc = ExecOne("PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) {
      return Fail(rc, "cannot read");
    }
    if (mode != "wal") {
      Log(PreferencesStoreSettings::kLogWarning,
          "preferences file '" + settings.path + "' runs in journal mode '" + mode + "' instead of WAL");
    }
    // NORMAL in WAL mode: a commit is safe against the process dying; Save() adds the
    // sync that makes it safe against power loss as well.
    rc = ExecOne("PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) {
      return Fail(rc, "cannot configure");
    }
    rc = ExecOne(
        "CREATE TABLE IF NOT EXISTS prefs ("
        "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
    if (rc != SQLITE_OK) {
      return Fail(rc, "cannot create the table");
    }

    struct Prepared {
      sqlite3_stmt** stmt;
      const char* sql;
    };
    const Prepared statements[] = {
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
        {&upsert, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"},
        {&erase, "DELETE FROM prefs WHERE key = ?1"},
        {&eraseAll, "DELETE FROM prefs"},
    };
    for (const Prepared& p : statements) {
      rc = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr);
      if (rc != SQLITE_OK) {
        // A "prefs" table with other columns: the file is not a preference store.
        return Fail(IsCorruptionCode(rc) ? rc : SQLITE_NOTADB, "unexpected layout");
      }
    }
    return LoadAll();
  }

  // Ours is a file with no tables yet (new) or with a "prefs" table of our three
  // columns. Any other database is someone else's and is not written to.
  OpenOutcome CheckLayout() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT (SELECT count(*) FROM sqlite_schema WHERE type = 'table'), "
                                "(SELECT group_concat(name, ',') FROM "
                                "(SELECT name FROM pragma_table_info('prefs') ORDER BY cid))",
                                -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      return Fail(rc, "cannot read the layout");
    }
    rc = sqlite3_step(stmt);
    std::int64_t tables = 0;
    std::string columns;
    if (rc == SQLITE_ROW) {
      tables = sqlite3_column_int64(stmt, 0);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      columns = text ? text : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) {
      return Fail(rc, "cannot read the layout");
    }
    if (tables == 0 || columns == "key,kind,value") {
      return OpenOutcome::Ok;
    }
    Log(PreferencesStoreSettings::kLogError,
        "preferences file '" + settings.path + "' is a database of another layout" +
            (columns.empty() ? std::string(" without a prefs table") : " (prefs columns " + columns + ")"));
    Close();
    return OpenOutcome::Corrupt;
  }

  OpenOutcome LoadAll() {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
      return Fail(IsCorruptionCode(rc) ? rc : SQLITE_NOTADB, "unexpected layout");
    }
    int skipped = 0;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
      const auto* keyText = static_cast<const char*>(sqlite3_column_blob(select, 0));
      std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
      const int kind = sqlite3_column_int(select, 1);
      const int type = sqlite3_column_type(select, 2);
      if (kind == kKindInt && type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(select, 2);
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
          cache[std::move(key)] = static_cast<std::int32_t>(v);
          continue;
        }
      } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        cache[std::move(key)] = static_cast<float>(sqlite3_column_double(select, 2));
        continue;
      } else if (kind == kKindFloat && type == SQLITE_NULL) {
        cache[std::move(key)] = std::numeric_limits<float>::quiet_NaN();
        continue;
      } else if (kind == kKindString && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(select, 2));
        cache[std::move(key)] =
            std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
        continue;
      }
      ++skipped;
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
      cache.clear();
      return Fail(rc, "cannot read the values");
    }
    if (skipped > 0) {
      Log(PreferencesStoreSettings::kLogWarning,
          "preferences file '" + settings.path + "': ignored " + std::to_string(skipped) + " value(s) of unknown kind");
    }
    return OpenOutcome::Ok;
  }

  // Renames the database and its WAL side files out of the way so a fresh store can
  // start; the old file stays for anyone who wants to look at it.
  bool MoveAside() {
    namespace fs = std::filesystem;
    const std::string base = settings.path + ".corrupt-" + LocalTimestamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec) && n < 1000; ++n) {
      target = base + "-" + std::to_string(n);
    }
    fs::rename(settings.path, target, ec);
    if (ec) {
      Log(PreferencesStoreSettings::kLogError,
          "cannot move damaged preferences file '" + settings.path + "' aside: " + ec.message());
      return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      std::error_code sideEc;
      if (fs::exists(settings.path + suffix, sideEc)) {
        fs::rename(settings.path + suffix, target + suffix, sideEc);
        if (sideEc) {
          fs::remove(settings.path + suffix, sideEc);
        }
      }
    }
    Log(PreferencesStoreSettings::kLogError,
        "damaged preferences file moved to '" + target + "'; starting with default preferences");
    return true;
  }

  // Copies the file's values into the cache without writing a byte: no WAL switch, no
  // table, no moving aside, no side files. A store closed cleanly has no WAL file and
  // is read as it stands (immutable: SQLite creates nothing). Only a WAL file left by a
  // killed game needs a normal read-only open, which uses the side files that exist; if
  // even that fails, the main file alone at worst misses the last unflushed writes.
  void OpenReadOnly() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(settings.path, ec)) {
      Log(PreferencesStoreSettings::kLogWarning,
          "preferences are kept in memory for this run: the data folder cannot be written");
      return;
    }
    const std::string immutableUri = "file:" + UriPath(settings.path) + "?immutable=1";
    OpenOutcome outcome = OpenOutcome::Unusable;
    if (fs::exists(settings.path + "-wal", ec)) outcome = TryOpenReadOnly(settings.path, SQLITE_OPEN_READONLY);
    if (outcome != OpenOutcome::Ok) outcome = TryOpenReadOnly(immutableUri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (outcome != OpenOutcome::Ok) cache.clear();
    Log(PreferencesStoreSettings::kLogWarning,
        std::string("preferences are kept in memory for this run: the data folder cannot be written") +
            (outcome == OpenOutcome::Ok ? "; the saved values were read and are left as they are"
                                        : "; the saved values could not be read and are left as they are"));
  }

  static std::string UriPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
      if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
        out += static_cast<char>(c);
      } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
    return out;
  }

  OpenOutcome TryOpenReadOnly(const std::string& name, int flags) {
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "cannot open for reading");
    sqlite3_extended_result_codes(db, 1);
    std::string check;
    rc = ExecOne("PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return Fail(rc, "integrity check failed");
    if (check != "ok") {
      Log(PreferencesStoreSettings::kLogError, "preferences file '" + settings.path + "' is damaged: " + check);
      Close();
      return OpenOutcome::Corrupt;
    }
    if (const OpenOutcome layout = CheckLayout(); layout != OpenOutcome::Ok) return layout;
    OpenOutcome outcome = OpenOutcome::Ok;
    // A new file has no table yet: nothing to read.
    if (ExecOne("SELECT 1 FROM prefs LIMIT 0") == SQLITE_OK) outcome = LoadAll();
    Close();  // memory only from here on: nothing may be written
    return outcome;
  }

  void Open() {
    if (settings.readOnly) {
      OpenReadOnly();
      return;
    }
    OpenOutcome outcome = TryOpen();
    if (outcome == OpenOutcome::Corrupt && MoveAside()) {
      outcome = TryOpen();
    }
    if (outcome != OpenOutcome::Ok) {
      cache.clear();
      Log(PreferencesStoreSettings::kLogError,
          "preferences are kept in memory only for this run and will not be saved");
    }
  }

  bool Step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }

  static int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      return SQLITE_TOOBIG;
    }
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }

  // Returns false when the transaction has to be abandoned. A key or value SQLite
  // refuses to bind (beyond its size limit) is logged and skipped: retrying it would
  // only block every later write.
  bool WriteKey(const std::string& key) {
    const auto it = cache.find(key);
    sqlite3_stmt* stmt = it == cache.end() ? erase : upsert;
    int rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK && it != cache.end()) {
      if (const auto* i = std::get_if<std::int32_t>(&it->second)) {
        rc = sqlite3_bind_int(stmt, 2, kKindInt);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 3, *i);
      } else if (const auto* f = std::get_if<float>(&it->second)) {
        rc = sqlite3_bind_int(stmt, 2, kKindFloat);
        if (rc == SQLITE_OK) rc = sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
      } else {
        rc = sqlite3_bind_int(stmt, 2, kKindString);
        if (rc == SQLITE_OK) rc = BindText(stmt, 3, std::get<std::string>(it->second));
      }
    }
    if (rc != SQLITE_OK) {
      sqlite3_clear_bindings(stmt);
      Log(PreferencesStoreSettings::kLogError, "a preference of " + std::to_string(key.size()) +
                                                   "-byte key is too large to save; "
                                                   "it is kept for this run only");
      return true;
    }
    const bool ok = Step(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
  }

  // Commits every pending change in one transaction. On failure the changes stay
  // pending and the next write or Save() tries again.
  bool Flush() {
    if (!db) {
      dirty.clear();
      clearPending = false;
      return false;
    }
    if (dirty.empty() && !clearPending) {
      return true;
    }
    bool ok = Step(begin);
    if (ok && clearPending) {
      ok = Step(eraseAll);
    }
    for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
      ok = WriteKey(*it);
    }
    if (ok) {
      ok = Step(commit);
    }
    if (!ok) {
      const std::string error = DbError();
      if (!sqlite3_get_autocommit(db)) {
        Step(rollback);
      }
      if (!writeFailing) {
        Log(PreferencesStoreSettings::kLogError, "cannot write preferences to '" + settings.path + "': " + error);
      }
      writeFailing = true;
      return false;
    }
    if (writeFailing) {
      Log(PreferencesStoreSettings::kLogInfo, "preferences are written again");
      writeFailing = false;
    }
    dirty.clear();
    clearPending = false;
    return true;
  }

  void Put(std::string_view key, Value value) {
    auto it = cache.find(key);
    if (it == cache.end()) {
      it = cache.emplace(std::string(key), std::move(value)).first;
    } else {
      it->second = std::move(value);
    }
    dirty.insert(it->first);
    if (batchDepth == 0) Flush();
  }

  template <class T>
  const T* Find(std::string_view key) const {
    const auto it = cache.find(key);
    return it == cache.end() ? nullptr : std::get_if<T>(&it->second);
  }
};

PreferencesStore::PreferencesStore(PreferencesStoreSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {
  // No path: a store in memory only (tests, and engines without a data folder).
  if (!impl_->settings.path.empty()) impl_->Open();
}

PreferencesStore::~PreferencesStore() {
  if (impl_) {
    impl_->Flush();
    impl_->Close();
  }
}

PreferencesStore::PreferencesStore(PreferencesStore&&) noexcept = default;

PreferencesStore& PreferencesStore::operator=(PreferencesStore&& other) noexcept {
  if (this != &other) {
    if (impl_) {
      impl_->Flush();
      impl_->Close();
    }
    impl_ = std::move(other.impl_);
  }
  return *this;
}

int PreferencesStore::GetInt(std::string_view key, int defaultValue) const {
  const auto* v = impl_->Find<std::int32_t>(key);
  return v ? *v : defaultValue;
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto* v = impl_->Find<float>(key);
  return v ? *v : defaultValue;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto* v = impl_->Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}

void PreferencesStore::SetInt(std::string_view key, int value) { impl_->Put(key, static_cast<std::int32_t>(value)); }

void PreferencesStore::SetFloat(std::string_view key, float value) { impl_->Put(key, value); }

void PreferencesStore::SetString(std::string_view key, std::string_view value) { impl_->Put(key, std::string(value)); }

bool PreferencesStore::HasKey(std::string_view key) const { return impl_->cache.find(key) != impl_->cache.end(); }

void PreferencesStore::DeleteKey(std::string_view key) {
  const auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) {
    return;
  }
  auto node = impl_->cache.extract(it);
  impl_->dirty.insert(std::move(node.key()));
  if (impl_->batchDepth == 0) impl_->Flush();
}

void PreferencesStore::DeleteAll() {
  impl_->cache.clear();
  impl_->dirty.clear();
  impl_->clearPending = true;
  if (impl_->batchDepth == 0) impl_->Flush();
}

void PreferencesStore::BeginBatch() { ++impl_->batchDepth; }

bool PreferencesStore::CommitBatch() {
  Impl& s = *impl_;
  if (s.batchDepth > 0 && --s.batchDepth > 0) return true;
  if (!s.db) {
    s.dirty.clear();
    s.clearPending = false;
    return s.settings.path.empty() || s.settings.readOnly;
  }
  return s.Flush();
}

bool PreferencesStore::Save() {
  Impl& s = *impl_;
  if (!s.db) {
    // A store asked to live in memory (no path, or a read-only folder, already said at
    // start) has nothing to complain about.
    if (!s.settings.path.empty() && !s.settings.readOnly) {
      s.Log(PreferencesStoreSettings::kLogError, "preferences cannot be saved: no preferences file is open");
    }
    return false;
  }
  if (!s.Flush()) {
    return false;
  }
  // The checkpoint syncs the WAL and then the database file, which is what turns
  // "survives the process dying" into "survives the device losing power".
  const int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    s.Log(PreferencesStoreSettings::kLogError,
          "cannot sync preferences file '" + s.settings.path + "': " + s.DbError());
    return false;
  }
  return true;
}

bool PreferencesStore::IsPersistent() const { return impl_->db != nullptr; }

const std::string& PreferencesStore::Path() const { return impl_->settings.path; }

}  // namespace engine
