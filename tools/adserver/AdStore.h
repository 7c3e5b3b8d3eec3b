#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/adserver/AdPictures.h"
#include "tools/adserver/AdRecord.h"
#include "tools/adserver/FeedbackRecord.h"

struct sqlite3;

namespace adserver {

/// Raised for any failure of the database underneath (cannot open, disk full, ...).
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The house-ad server's SQLite file: ads, their pictures (as PNG blobs, so a picture
/// name never reaches the file system), click counts and feedback posts.
///
/// Thread-safe: one connection behind a mutex, every statement parameterised. The file
/// is in WAL mode so the `ads` subcommands can change it while a server runs on it.
class AdStore {
 public:
  /// Opens or creates the file (":memory:" for a private in-memory store). A store
  /// created new is seeded, once, with a few house ads and their generated pictures
  /// unless `seedIfNew` is false. Throws StoreError when the file cannot be opened or
  /// is not a database.
  explicit AdStore(const std::string& path, bool seedIfNew = true);
  ~AdStore();
  AdStore(const AdStore&) = delete;
  AdStore& operator=(const AdStore&) = delete;

  /// Adds an ad (its id, clicks and served are ignored) and returns its new id. Ids
  /// are never reused, so a click from a cached, removed ad cannot count for another.
  /// Pictures not given are drawn: an icon always, and for a full-screen ad without
  /// either picture a full-screen one. Throws std::invalid_argument for a bad type,
  /// an empty name, a link that is not market://, https:// or http://, or a picture
  /// that is not an acceptable PNG.
  std::int32_t AddAd(AdRecord ad, const AdPictures& pictures = {});
  /// Removes the ad and its pictures; false if there was no such ad.
  bool RemoveAd(std::int32_t id);
  std::vector<AdRecord> ListAds() const;
  std::optional<AdRecord> FindAd(std::int32_t id) const;

  /// The next ad of `adType` to show, counted as served: ads take turns, the least
  /// served first (then the oldest). With `forKids` only ads marked for children are
  /// candidates. Empty when none fits.
  std::optional<AdRecord> NextAd(const std::string& adType, bool forKids);

  /// Adds one click to the ad; false if there is no such ad. Returns the new count.
  std::optional<std::int64_t> CountClick(std::int32_t id);

  /// PNG bytes of a picture by its name ("ad-1-icon.png"); empty if unknown.
  std::optional<std::string> Picture(const std::string& name) const;

  std::int64_t AddFeedback(const FeedbackRecord& feedback);
  std::vector<FeedbackRecord> ListFeedback() const;

  /// Server-relative address of a stored picture, as put in the ads' *_url fields.
  static std::string PicturePath(const std::string& name) { return "/pictures/" + name; }

 private:
  void Execute(const char* sql) const;
  void Seed();
  std::int32_t InsertAd(const AdRecord& ad, const AdPictures& pictures);

  sqlite3* db_ = nullptr;
  mutable std::mutex mutex_;
};

}  // namespace adserver
