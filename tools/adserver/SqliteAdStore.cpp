#include "tools/adserver/SqliteAdStore.h"

#include <sqlite3.h>

#include <utility>

namespace adserver {

namespace {

// Runs at every open, so each table uses IF NOT EXISTS; a column added here won't appear in a file
// that already has the table. AUTOINCREMENT keeps the id of a deleted ad from being given to a
// later one.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS ads (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    title          TEXT NOT NULL DEFAULT '',
    app_name       TEXT NOT NULL,
    ad_type        TEXT NOT NULL CHECK (ad_type IN ('fullscreen', 'banner')),
    icon_url       TEXT NOT NULL DEFAULT '',
    image_url      TEXT NOT NULL DEFAULT '',
    image_half_url TEXT NOT NULL DEFAULT '',
    link_url       TEXT NOT NULL,
    description    TEXT NOT NULL DEFAULT '',
    for_kids       INTEGER NOT NULL DEFAULT 0,
    clicks         INTEGER NOT NULL DEFAULT 0,
    served         INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS pictures (
    name  TEXT PRIMARY KEY,
    ad_id INTEGER NOT NULL REFERENCES ads(id) ON DELETE CASCADE,
    png   BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS feedback (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    app_id      TEXT NOT NULL,
    user_id     TEXT NOT NULL,
    content     TEXT NOT NULL,
    received_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))
);
CREATE TABLE IF NOT EXISTS meta (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

// Ad() reads these by position, so the order here and the indexes there must change together:
// for_kids is tenth in the list and is read as column 9.
constexpr const char* kAdColumns =
    "id, title, app_name, ad_type, icon_url, image_url, image_half_url, link_url, description, "
    "for_kids, clicks, served";

// One prepared statement; every value goes in through a bind, never through the SQL text.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    // On failure SQLite leaves stmt_ null, so throwing here leaks nothing although the destructor
    // won't run.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("ad store: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers bind temporaries, such as the
    // paths in InsertRows, that are gone by the time Step() runs.
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int index, const std::string& bytes) {
    Check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }

  /// True while there is a row to read.
  bool Step() {
    // A broken constraint or a lock still held after the busy timeout ends up in the throw below,
    // so false strictly means that the statement ran to its end.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("ad store: ") + sqlite3_errmsg(db_));
  }

  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    // The text must be fetched before its byte count, since fetching may convert the value and
    // change its length. NULL reads as an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  std::string Blob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    // SQLite returns a null pointer for a zero-length blob too, which becomes an empty string
    // here.
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }

  AdRecord Ad() const {
    AdRecord ad;
    ad.id = static_cast<std::int32_t>(Int(0));
    ad.title = Text(1);
    ad.appName = Text(2);
    ad.adType = Text(3);
    ad.iconUrl = Text(4);
    ad.imageUrl = Text(5);
    ad.imageHalfUrl = Text(6);
    ad.linkUrl = Text(7);
    ad.description = Text(8);
    ad.forKids = Int(9) != 0;
    ad.clicks = Int(10);
    ad.served = Int(11);
    return ad;
  }

 private:
  void Check(int rc) const {
    if (rc != SQLITE_OK) throw StoreError(std::string("ad store: ") + sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Commits on Commit(), rolls back when left any other way (an exception).
class Transaction {
 public:
  // IMMEDIATE takes the write lock up front, so what is read inside the transaction can't be
  // changed by another process before the writes. If BEGIN fails, the constructor throws and no
  // rollback is attempted.
  explicit Transaction(sqlite3* db) : db_(db) { Run("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    Run("COMMIT");
    // Set only after COMMIT succeeds; a failed one throws first and leaves the destructor to roll
    // back.
    done_ = true;
  }

 private:
  void Run(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      // The message belongs to SQLite, so it is copied before being freed.
      std::string text = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StoreError("ad store: " + text);
    }
  }

  sqlite3* db_;
  bool done_ = false;
};

}  // namespace

SqliteAdStore::SqliteAdStore(const std::string& path, bool seedIfNew) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // SQLite usually hands out a handle even when opening fails, and it must still be closed;
    // closing null does nothing.
    sqlite3_close(db_);
    throw StoreError("cannot open ad store " + path + ": " + error);
  }
  try {
    // Set first, so that the statements below wait up to 5000 ms for another process's lock
    // instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
    Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA synchronous=NORMAL");
    // SQLite applies this per connection, and removing an ad depends on it to delete the ad's
    // pictures.
    Execute("PRAGMA foreign_keys=ON");
    Execute(kSchema);
    if (seedIfNew) {
      // Checking the mark and seeding share one write transaction: of two processes starting
      // together, the second waits, then finds the mark and adds nothing. As the mark outlives the
      // ads, a store emptied by hand stays empty on restart.
      Transaction transaction(db_);
      Statement seeded(db_, "SELECT 1 FROM meta WHERE key = 'seeded'");
      if (!seeded.Step()) {
        for (const SeedAd& seed : SeedAds()) InsertRows(seed.ad, seed.pictures);
        Execute("INSERT INTO meta (key, value) VALUES ('seeded', '1')");
      }
      transaction.Commit();
    }
  } catch (...) {
    // The destructor doesn't run when a constructor throws. By now unwinding has finalized the
    // statement and rolled back the transaction, so the connection can close.
    sqlite3_close(db_);
    throw;
  }
}

SqliteAdStore::~SqliteAdStore() { sqlite3_close(db_); }

void SqliteAdStore::Execute(const char* sql) const {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StoreError("ad store: " + text);
  }
}

std::int32_t SqliteAdStore::InsertAd(const AdRecord& ad, const AdPictures& given) {
  // Declared before the transaction so that it is released last, keeping a rollback under the lock
  // too.
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  const std::int32_t id = InsertRows(ad, given);
  transaction.Commit();
  return id;
}

// Opens no transaction and takes no lock itself: the caller must hold a transaction, or a failure
// halfway would leave an ad without its pictures.
std::int32_t SqliteAdStore::InsertRows(const AdRecord& ad, const AdPictures& given) {
  Statement insert(db_,
                   "INSERT INTO ads (title, app_name, ad_type, link_url, description, for_kids) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Bind(1, ad.title)
      .Bind(2, ad.appName)
      .Bind(3, ad.adType)
      .Bind(4, ad.linkUrl)
      .Bind(5, ad.description)
      .Bind(6, std::int64_t{ad.forKids ? 1 : 0});
  insert.Step();
  // Read before the pictures are stored, because those inserts change the connection's last row
  // id.
  const auto id = static_cast<std::int32_t>(sqlite3_last_insert_rowid(db_));
  // Drawn pictures are told apart by the ad they belong to.
  const AdPictures pictures = DrawMissing(ad, given, static_cast<std::uint32_t>(id));

  // Stores one picture and returns its path, or an empty string when there is none. The ad row
  // must already exist, as the picture refers to it.
  auto store = [&](const std::optional<std::string>& png, const char* suffix) -> std::string {
    if (!png) return {};
    const std::string name = PictureName(id, suffix);
    Statement picture(db_, "INSERT INTO pictures (name, ad_id, png) VALUES (?1, ?2, ?3)");
    picture.Bind(1, name).Bind(2, std::int64_t{id}).BindBlob(3, *png);
    picture.Step();
    return PicturePath(name);
  };
  // The picture names need the id, so the ad is inserted with empty addresses that are filled in
  // here. The pictures are inserted while the values are being bound; the update itself runs at
  // Step().
  Statement urls(db_, "UPDATE ads SET icon_url = ?1, image_url = ?2, image_half_url = ?3 WHERE id = ?4");
  urls.Bind(1, store(pictures.icon, "icon"))
      .Bind(2, store(pictures.image, "image"))
      .Bind(3, store(pictures.imageHalf, "half"))
      .Bind(4, std::int64_t{id});
  urls.Step();
  return id;
}

bool SqliteAdStore::RemoveAd(std::int32_t id) {
  std::lock_guard lock(mutex_);
  Statement remove(db_, "DELETE FROM ads WHERE id = ?1");
  remove.Bind(1, std::int64_t{id});
  remove.Step();
  // Counts only rows deleted from ads, not the pictures removed by the cascade, so false means no
  // ad had this id.
  return sqlite3_changes(db_) > 0;
}

std::vector<AdRecord> SqliteAdStore::ListAds() const {
  std::lock_guard lock(mutex_);
  Statement list(db_, std::string("SELECT ") + kAdColumns + " FROM ads ORDER BY id");
  std::vector<AdRecord> ads;
  while (list.Step()) ads.push_back(list.Ad());
  return ads;
}

std::optional<AdRecord> SqliteAdStore::FindAd(std::int32_t id) const {
  std::lock_guard lock(mutex_);
  Statement find(db_, std::string("SELECT ") + kAdColumns + " FROM ads WHERE id = ?1");
  find.Bind(1, std::int64_t{id});
  if (!find.Step()) return std::nullopt;
  return find.Ad();
}

std::optional<AdRecord> SqliteAdStore::NextAd(const std::string& adType, bool forKids) {
  std::lock_guard lock(mutex_);
  // Choosing and counting in one statement keeps the turns fair under parallel requests.
  Statement next(db_, std::string("UPDATE ads SET served = served + 1 WHERE id = ("
                                  "SELECT id FROM ads WHERE ad_type = ?1 AND (?2 = 0 OR for_kids = 1) "
                                  "ORDER BY served, id LIMIT 1) RETURNING ") +
                          kAdColumns);
  // With 0 the for_kids test is switched off and children's ads still take part; with 1 only they
  // do. If ads 1, 2 and 3 were served 3, 2 and 2 times, ad 2 is chosen and returned with served =
  // 3, and ad 3 comes next. A new ad starts at 0, so it takes every turn it qualifies for until it
  // catches up.
  next.Bind(1, adType).Bind(2, std::int64_t{forKids ? 1 : 0});
  if (!next.Step()) return std::nullopt;
  AdRecord ad = next.Ad();
  // Stepping to the end completes the statement and its implicit commit, so a failure there throws
  // instead of returning an ad whose turn wasn't saved.
  while (next.Step()) {
  }
  return ad;
}

std::optional<std::int64_t> SqliteAdStore::CountClick(std::int32_t id) {
  std::lock_guard lock(mutex_);
  Statement click(db_, "UPDATE ads SET clicks = clicks + 1 WHERE id = ?1 RETURNING clicks");
  click.Bind(1, std::int64_t{id});
  if (!click.Step()) return std::nullopt;
  const std::int64_t clicks = click.Int(0);
  while (click.Step()) {
  }
  return clicks;
}

std::optional<std::string> SqliteAdStore::Picture(const std::string& name) const {
  std::lock_guard lock(mutex_);
  Statement picture(db_, "SELECT png FROM pictures WHERE name = ?1");
  picture.Bind(1, name);
  if (!picture.Step()) return std::nullopt;
  return picture.Blob(0);
}

std::int64_t SqliteAdStore::InsertFeedback(const FeedbackRecord& feedback) {
  std::lock_guard lock(mutex_);
  // The time isn't bound: the column default stamps it in UTC, to the second.
  Statement insert(db_, "INSERT INTO feedback (app_id, user_id, content) VALUES (?1, ?2, ?3)");
  insert.Bind(1, feedback.appId).Bind(2, feedback.userId).Bind(3, feedback.content);
  insert.Step();
  // Belongs to the connection rather than the statement, so it must be read while the mutex is
  // still held.
  return sqlite3_last_insert_rowid(db_);
}

std::vector<FeedbackRecord> SqliteAdStore::ListFeedback() const {
  std::lock_guard lock(mutex_);
  Statement list(db_, "SELECT id, app_id, user_id, content, received_at FROM feedback ORDER BY id");
  std::vector<FeedbackRecord> records;
  while (list.Step()) records.push_back({list.Int(0), list.Text(1), list.Text(2), list.Text(3), list.Text(4)});
  return records;
}

}  // namespace adserver
