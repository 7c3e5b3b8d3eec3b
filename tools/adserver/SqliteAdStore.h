#pragma once

#include <mutex>

#include "tools/adserver/AdStore.h"

struct sqlite3;

namespace adserver {

/// The ad store in one SQLite file: one connection behind a mutex, every statement
/// parameterised. The file is in WAL mode so the `ads` subcommands (and other server
/// processes) can change it while a server runs on it.
class SqliteAdStore : public AdStore {
 public:
  /// Opens or creates the file (":memory:" for a private in-memory store); see
  /// AdStore::Open.
  explicit SqliteAdStore(const std::string& path, bool seedIfNew = true);
  ~SqliteAdStore() override;
  SqliteAdStore(const SqliteAdStore&) = delete;
  SqliteAdStore& operator=(const SqliteAdStore&) = delete;

  bool RemoveAd(std::int32_t id) override;
  std::vector<AdRecord> ListAds() const override;
  std::optional<AdRecord> FindAd(std::int32_t id) const override;
  std::optional<AdRecord> NextAd(const std::string& adType, bool forKids) override;
  std::optional<std::int64_t> CountClick(std::int32_t id) override;
  std::optional<std::string> Picture(const std::string& name) const override;
  std::vector<FeedbackRecord> ListFeedback() const override;

 protected:
  std::int32_t InsertAd(const AdRecord& ad, const AdPictures& given) override;
  std::int64_t InsertFeedback(const FeedbackRecord& feedback) override;

 private:
  void Execute(const char* sql) const;
  std::int32_t InsertRows(const AdRecord& ad, const AdPictures& given);

  sqlite3* db_ = nullptr;
  mutable std::mutex mutex_;
};

}  // namespace adserver
