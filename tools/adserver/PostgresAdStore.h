#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "tools/adserver/AdStore.h"

namespace adserver {

/// The ad store in a PostgreSQL database, for when the players outgrow one file: any
/// number of server processes may share it. Each statement is parameterised and runs
/// on a connection of a small pool, so the server's threads query in parallel. Turns
/// are taken under a lock per ad kind that every process shares, so "least shown
/// first" holds exactly; clicks and feedback are single atomic statements.
class PostgresAdStore : public AdStore {
 public:
  /// `location` is a libpq address ("postgresql://user@host/db?..."); a password is
  /// better given through ~/.pgpass or PGPASSWORD, never shown in errors. Creates the
  /// tables if missing and seeds a new database once, also when several processes
  /// start on it at the same time. Throws StoreError when the database cannot be used.
  explicit PostgresAdStore(const std::string& location, bool seedIfNew = true, std::size_t maxConnections = 16);
  ~PostgresAdStore() override;
  PostgresAdStore(const PostgresAdStore&) = delete;
  PostgresAdStore& operator=(const PostgresAdStore&) = delete;

  bool RemoveAd(std::int32_t id) override;
  std::vector<AdRecord> ListAds() const override;
  std::optional<AdRecord> FindAd(std::int32_t id) const override;
  std::optional<AdRecord> NextAd(const std::string& adType, bool forKids) override;
  std::optional<std::int64_t> CountClick(std::int32_t id) override;
  std::optional<std::string> Picture(const std::string& name) const override;
  std::vector<FeedbackRecord> ListFeedback() const override;

  /// The address with any password in it replaced by "***", fit for messages.
  static std::string Redacted(const std::string& location);

 protected:
  std::int32_t InsertAd(const AdRecord& ad, const AdPictures& given) override;
  std::int64_t InsertFeedback(const FeedbackRecord& feedback) override;

 public:
  class Connection;

 private:
  // A connection taken from the pool for one operation, given back (or dropped when
  // it broke) at the end of it.
  class Lease {
   public:
    Lease(const PostgresAdStore& store, std::unique_ptr<Connection> connection);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() const { return connection_.get(); }
    Connection& operator*() const { return *connection_; }

   private:
    const PostgresAdStore& store_;
    std::unique_ptr<Connection> connection_;
  };

  Lease Borrow() const;
  void GiveBack(std::unique_ptr<Connection> connection) const;
  std::int32_t InsertRows(Connection& connection, const AdRecord& ad, const AdPictures& given);

  std::string location_;
  std::size_t maxConnections_;
  mutable std::mutex mutex_;
  mutable std::condition_variable returned_;
  mutable std::vector<std::unique_ptr<Connection>> idle_;
  mutable std::size_t open_ = 0;
};

}  // namespace adserver
