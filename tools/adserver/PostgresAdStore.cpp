#include "tools/adserver/PostgresAdStore.h"

#include <libpq-fe.h>

#include <array>
#include <charconv>
#include <regex>
#include <utility>

namespace adserver {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS ads (
    id             SERIAL PRIMARY KEY,
    title          TEXT NOT NULL DEFAULT '',
    app_name       TEXT NOT NULL,
    ad_type        TEXT NOT NULL CHECK (ad_type IN ('fullscreen', 'banner')),
    icon_url       TEXT NOT NULL DEFAULT '',
    image_url      TEXT NOT NULL DEFAULT '',
    image_half_url TEXT NOT NULL DEFAULT '',
    link_url       TEXT NOT NULL,
    description    TEXT NOT NULL DEFAULT '',
    for_kids       BOOLEAN NOT NULL DEFAULT FALSE,
    clicks         BIGINT NOT NULL DEFAULT 0,
    served         BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS pictures (
    name  TEXT PRIMARY KEY,
    ad_id INTEGER NOT NULL REFERENCES ads(id) ON DELETE CASCADE,
    png   BYTEA NOT NULL
);
CREATE TABLE IF NOT EXISTS feedback (
    id          BIGSERIAL PRIMARY KEY,
    app_id      TEXT NOT NULL,
    user_id     TEXT NOT NULL,
    content     TEXT NOT NULL,
    received_at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS"Z"')
);
CREATE TABLE IF NOT EXISTS meta (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

constexpr const char* kAdColumns =
    "id, title, app_name, ad_type, icon_url, image_url, image_half_url, link_url, description, "
    "for_kids, clicks, served";

// Keys of the advisory locks every server process on the database shares: one while
// the tables are made and seeded, one per ad kind while it picks whose turn it is.
constexpr int kLockSpace = 0x64696e6f;  // "dino"
constexpr int kSchemaLock = 0;
constexpr int kFullscreenTurnLock = 1;
constexpr int kBannerTurnLock = 2;

std::int64_t ToInt(const char* text) {
  std::int64_t value = 0;
  if (text != nullptr) std::from_chars(text, text + std::char_traits<char>::length(text), value);
  return value;
}

}  // namespace

// One libpq connection. Every value goes in as a parameter, never through the SQL text.
class PostgresAdStore::Connection {
 public:
  class Result {
   public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int Rows() const { return PQntuples(result_); }
    std::string Text(int row, int column) const {
      return std::string(PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column)));
    }
    std::int64_t Int(int row, int column) const { return ToInt(PQgetvalue(result_, row, column)); }
    bool Bool(int row, int column) const { return PQgetvalue(result_, row, column)[0] == 't'; }
    AdRecord Ad(int row) const {
      AdRecord ad;
      ad.id = static_cast<std::int32_t>(Int(row, 0));
      ad.title = Text(row, 1);
      ad.appName = Text(row, 2);
      ad.adType = Text(row, 3);
      ad.iconUrl = Text(row, 4);
      ad.imageUrl = Text(row, 5);
      ad.imageHalfUrl = Text(row, 6);
      ad.linkUrl = Text(row, 7);
      ad.description = Text(row, 8);
      ad.forKids = Bool(row, 9);
      ad.clicks = Int(row, 10);
      ad.served = Int(row, 11);
      return ad;
    }

   private:
    PGresult* result_;
  };

  // A parameter: text, or bytes sent as they are.
  struct Param {
    std::string value;
    bool binary = false;
  };

  explicit Connection(const std::string& location) : conn_(PQconnectdb(location.c_str())) {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
      const std::string error = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      throw StoreError("cannot open ad store " + Redacted(location) + ": " + Trimmed(error));
    }
    // Our texts are UTF-8 whatever the server's default is.
    PQsetClientEncoding(conn_, "UTF8");
    Run("SET TIME ZONE 'UTC'");
    // "relation already exists, skipping" and the like are no news to an operator.
    Run("SET client_min_messages TO warning");
  }
  ~Connection() { PQfinish(conn_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Broken() const { return PQstatus(conn_) != CONNECTION_OK; }

  // A statement (or several, without parameters) whose rows are not needed.
  void Run(const char* sql) { Check(PQexec(conn_, sql)); }

  // Several statements without parameters sent at once, in one round trip; the rows
  // of the last one that returns any. All results are read, so the connection is ready
  // for the next query whatever failed.
  Result RunScript(const char* sql) {
    if (PQsendQuery(conn_, sql) == 0) throw StoreError("ad store: " + Trimmed(PQerrorMessage(conn_)));
    std::optional<Result> rows;
    std::string error;
    while (PGresult* result = PQgetResult(conn_)) {
      const ExecStatusType status = PQresultStatus(result);
      if (status == PGRES_TUPLES_OK) {
        rows.emplace(result);
      } else {
        if (status != PGRES_COMMAND_OK && error.empty()) error = Trimmed(PQresultErrorMessage(result));
        PQclear(result);
      }
    }
    if (!error.empty()) throw StoreError("ad store: " + error);
    if (!rows) throw StoreError("ad store: no rows from the script");
    return std::move(*rows);
  }

  Result Query(const char* sql, const std::vector<Param>& params = {}, bool binaryResult = false) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Param& p : params) {
      values.push_back(p.value.data());
      lengths.push_back(static_cast<int>(p.value.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
    return Check(PQexecParams(conn_, sql, static_cast<int>(params.size()), nullptr, values.data(), lengths.data(),
                              formats.data(), binaryResult ? 1 : 0));
  }

 private:
  static std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  Result Check(PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const std::string error = result ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
      PQclear(result);
      throw StoreError("ad store: " + Trimmed(error));
    }
    return Result(result);
  }

  PGconn* conn_;
};

namespace {

using Connection = PostgresAdStore::Connection;
using Param = Connection::Param;

Param Text(std::string value) { return {std::move(value), false}; }
Param Number(std::int64_t value) { return {std::to_string(value), false}; }
Param Flag(bool value) { return {value ? "true" : "false", false}; }
Param Bytes(std::string value) { return {std::move(value), true}; }

// Commits on Commit(), rolls back when left any other way (an exception).
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) { connection_.Run("BEGIN"); }
  ~Transaction() {
    if (done_) return;
    try {
      connection_.Run("ROLLBACK");
    } catch (const StoreError&) {
      // A broken connection rolled back by itself; the pool drops it.
    }
  }
  void Commit() {
    connection_.Run("COMMIT");
    done_ = true;
  }

 private:
  Connection& connection_;
  bool done_ = false;
};

}  // namespace

std::string PostgresAdStore::Redacted(const std::string& location) {
  // postgresql://user:secret@host/... and ...?password=secret
  static const std::regex kUserPassword(R"(^(postgres(?:ql)?://[^:/@?]*):[^@/?]*@)");
  static const std::regex kPasswordParameter(R"(([?&]password=)[^&]*)");
  std::string text = std::regex_replace(location, kUserPassword, "$1:***@");
  return std::regex_replace(text, kPasswordParameter, "$1***");
}

PostgresAdStore::Lease::Lease(const PostgresAdStore& store, std::unique_ptr<Connection> connection)
    : store_(store), connection_(std::move(connection)) {}

PostgresAdStore::Lease::~Lease() { store_.GiveBack(std::move(connection_)); }

PostgresAdStore::Lease PostgresAdStore::Borrow() const {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || open_ < maxConnections_; });
  if (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }
  ++open_;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<Connection>(location_));
  } catch (...) {
    std::lock_guard relock(mutex_);
    --open_;
    returned_.notify_one();
    throw;
  }
}

void PostgresAdStore::GiveBack(std::unique_ptr<Connection> connection) const {
  std::lock_guard lock(mutex_);
  // A broken connection (the server restarted, the network went) is dropped; the next
  // operation opens a fresh one.
  if (connection && !connection->Broken())
    idle_.push_back(std::move(connection));
  else
    --open_;
  returned_.notify_one();
}

PostgresAdStore::PostgresAdStore(const std::string& location, bool seedIfNew, std::size_t maxConnections)
    : location_(location), maxConnections_(std::max<std::size_t>(maxConnections, 1)) {
  Lease connection = Borrow();
  Transaction transaction(*connection);
  // Servers starting together on a new database make the tables and seed them once.
  connection->Query("SELECT pg_advisory_xact_lock($1, $2)", {Number(kLockSpace), Number(kSchemaLock)});
  connection->Run(kSchema);
  if (seedIfNew && connection->Query("SELECT 1 FROM meta WHERE key = 'seeded'").Rows() == 0) {
    for (const SeedAd& seed : SeedAds()) InsertRows(*connection, seed.ad, seed.pictures);
    connection->Query("INSERT INTO meta (key, value) VALUES ('seeded', '1')");
  }
  transaction.Commit();
}

PostgresAdStore::~PostgresAdStore() = default;

std::int32_t PostgresAdStore::InsertAd(const AdRecord& ad, const AdPictures& given) {
  Lease connection = Borrow();
  Transaction transaction(*connection);
  const std::int32_t id = InsertRows(*connection, ad, given);
  transaction.Commit();
  return id;
}

std::int32_t PostgresAdStore::InsertRows(Connection& connection, const AdRecord& ad, const AdPictures& given) {
  const auto inserted = connection.Query(
      "INSERT INTO ads (title, app_name, ad_type, link_url, description, for_kids) "
      "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
      {Text(ad.title), Text(ad.appName), Text(ad.adType), Text(ad.linkUrl), Text(ad.description), Flag(ad.forKids)});
  const auto id = static_cast<std::int32_t>(inserted.Int(0, 0));
  // Drawn pictures are told apart by the ad they belong to.
  const AdPictures pictures = DrawMissing(ad, given, static_cast<std::uint32_t>(id));
  auto store = [&](const std::optional<std::string>& png, const char* suffix) -> std::string {
    if (!png) return {};
    const std::string name = PictureName(id, suffix);
    connection.Query("INSERT INTO pictures (name, ad_id, png) VALUES ($1, $2, $3)",
                     {Text(name), Number(id), Bytes(*png)});
    return PicturePath(name);
  };
  connection.Query("UPDATE ads SET icon_url = $1, image_url = $2, image_half_url = $3 WHERE id = $4",
                   {Text(store(pictures.icon, "icon")), Text(store(pictures.image, "image")),
                    Text(store(pictures.imageHalf, "half")), Number(id)});
  return id;
}

bool PostgresAdStore::RemoveAd(std::int32_t id) {
  Lease connection = Borrow();
  return connection->Query("DELETE FROM ads WHERE id = $1 RETURNING id", {Number(id)}).Rows() > 0;
}

std::vector<AdRecord> PostgresAdStore::ListAds() const {
  Lease connection = Borrow();
  const auto rows = connection->Query((std::string("SELECT ") + kAdColumns + " FROM ads ORDER BY id").c_str());
  std::vector<AdRecord> ads;
  for (int row = 0; row < rows.Rows(); ++row) ads.push_back(rows.Ad(row));
  return ads;
}

std::optional<AdRecord> PostgresAdStore::FindAd(std::int32_t id) const {
  Lease connection = Borrow();
  const auto rows =
      connection->Query((std::string("SELECT ") + kAdColumns + " FROM ads WHERE id = $1").c_str(), {Number(id)});
  if (rows.Rows() == 0) return std::nullopt;
  return rows.Ad(0);
}

std::optional<AdRecord> PostgresAdStore::NextAd(const std::string& adType, bool forKids) {
  // Every process picks a kind's next ad under the same lock, and the choice is made
  // by a statement that starts after the lock is held, so it sees every turn taken
  // before it: two requests never both take the same least-shown ad. Sent as one script
  // (a round trip, with the lock held only while the server runs it), so its text is
  // one of four made here from constants, never from the request.
  const auto script = [](const char* kind, int lock, bool kids) {
    return std::string("BEGIN; SELECT pg_advisory_xact_lock(") + std::to_string(kLockSpace) + ", " +
           std::to_string(lock) +
           "); UPDATE ads SET served = served + 1 WHERE id = (SELECT id FROM ads WHERE ad_type = '" + kind + "'" +
           (kids ? " AND for_kids" : "") + " ORDER BY served, id LIMIT 1) RETURNING " + kAdColumns + "; COMMIT;";
  };
  static const std::array<std::string, 4> kScripts = {
      script("fullscreen", kFullscreenTurnLock, false), script("fullscreen", kFullscreenTurnLock, true),
      script("banner", kBannerTurnLock, false), script("banner", kBannerTurnLock, true)};
  if (adType != "fullscreen" && adType != "banner") return std::nullopt;
  const std::string& sql = kScripts[(adType == "banner" ? 2 : 0) + (forKids ? 1 : 0)];
  Lease connection = Borrow();
  std::optional<Connection::Result> rows;
  try {
    rows.emplace(connection->RunScript(sql.c_str()));
  } catch (const StoreError&) {
    // A failure inside the script leaves its transaction open: end it before the
    // connection serves anyone else.
    try {
      connection->Run("ROLLBACK");
    } catch (const StoreError&) {
      // The connection broke; the pool drops it.
    }
    throw;
  }
  if (rows->Rows() == 0) return std::nullopt;
  return rows->Ad(0);
}

std::optional<std::int64_t> PostgresAdStore::CountClick(std::int32_t id) {
  Lease connection = Borrow();
  const auto rows =
      connection->Query("UPDATE ads SET clicks = clicks + 1 WHERE id = $1 RETURNING clicks", {Number(id)});
  if (rows.Rows() == 0) return std::nullopt;
  return rows.Int(0, 0);
}

std::optional<std::string> PostgresAdStore::Picture(const std::string& name) const {
  Lease connection = Borrow();
  const auto rows = connection->Query("SELECT png FROM pictures WHERE name = $1", {Text(name)}, true);
  if (rows.Rows() == 0) return std::nullopt;
  return rows.Text(0, 0);
}

std::int64_t PostgresAdStore::InsertFeedback(const FeedbackRecord& feedback) {
  Lease connection = Borrow();
  return connection
      ->Query("INSERT INTO feedback (app_id, user_id, content) VALUES ($1, $2, $3) RETURNING id",
              {Text(feedback.appId), Text(feedback.userId), Text(feedback.content)})
      .Int(0, 0);
}

std::vector<FeedbackRecord> PostgresAdStore::ListFeedback() const {
  Lease connection = Borrow();
  const auto rows = connection->Query("SELECT id, app_id, user_id, content, received_at FROM feedback ORDER BY id");
  std::vector<FeedbackRecord> records;
  for (int row = 0; row < rows.Rows(); ++row)
    records.push_back({rows.Int(row, 0), rows.Text(row, 1), rows.Text(row, 2), rows.Text(row, 3), rows.Text(row, 4)});
  return records;
}

}  // namespace adserver
