#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/adserver/AdPictures.h"
#include "tools/adserver/AdRecord.h"
#include "tools/adserver/FeedbackRecord.h"

namespace adserver {

/// Raised for any failure of the database underneath (cannot open, disk full, ...).
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Where the house-ad server keeps its ads, their pictures (as PNG bytes, so a picture
/// name never reaches the file system), click counts and feedback posts. Two kinds:
/// one SQLite file (SqliteAdStore, the default) or a PostgreSQL database that several
/// server processes share (PostgresAdStore). Every implementation is thread-safe and
/// keeps turns, click counts and feedback exact under concurrent writers, also from
/// other processes on the same database.
class AdStore {
 public:
  /// A "postgresql://" or "postgres://" address opens a PostgreSQL store, anything else
  /// a SQLite file (":memory:" for a private in-memory one). A store created new is
  /// seeded, once, with a few house ads and their generated pictures unless `seedIfNew`
  /// is false. Throws StoreError when the store cannot be opened or is not one.
  static std::unique_ptr<AdStore> Open(const std::string& location, bool seedIfNew = true);
  static bool IsPostgres(const std::string& location);

  virtual ~AdStore() = default;

  /// Adds an ad (its id, clicks and served are ignored) and returns its new id. Ids
  /// are never reused, so a click from a cached, removed ad cannot count for another.
  /// Pictures not given are drawn: an icon always, and for a full-screen ad without
  /// either picture a full-screen one. Throws std::invalid_argument for a bad type,
  /// an empty name, a link that is not market://, https:// or http://, or a picture
  /// that is not an acceptable PNG.
  std::int32_t AddAd(AdRecord ad, const AdPictures& pictures = {});
  /// Removes the ad and its pictures; false if there was no such ad.
  virtual bool RemoveAd(std::int32_t id) = 0;
  virtual std::vector<AdRecord> ListAds() const = 0;
  virtual std::optional<AdRecord> FindAd(std::int32_t id) const = 0;

  /// The next ad of `adType` to show, counted as served: ads take turns, the least
  /// served first (then the oldest). With `forKids` only ads marked for children are
  /// candidates. Empty when none fits.
  virtual std::optional<AdRecord> NextAd(const std::string& adType, bool forKids) = 0;

  /// Adds one click to the ad; false if there is no such ad. Returns the new count.
  virtual std::optional<std::int64_t> CountClick(std::int32_t id) = 0;

  /// PNG bytes of a picture by its name ("ad-1-icon.png"); empty if unknown.
  virtual std::optional<std::string> Picture(const std::string& name) const = 0;

  /// Stores a post and returns its id. Throws std::invalid_argument for text holding
  /// a NUL character, which no store keeps as text.
  std::int64_t AddFeedback(const FeedbackRecord& feedback);
  virtual std::vector<FeedbackRecord> ListFeedback() const = 0;

  /// Server-relative address of a stored picture, as put in the ads' *_url fields.
  static std::string PicturePath(const std::string& name) { return "/pictures/" + name; }

 protected:
  /// A checked ad and the pictures it was given, stored in one transaction: the
  /// implementation inserts the row, completes the pictures with DrawMissing under the
  /// new id, stores them and their addresses.
  virtual std::int32_t InsertAd(const AdRecord& ad, const AdPictures& given) = 0;
  virtual std::int64_t InsertFeedback(const FeedbackRecord& feedback) = 0;

  /// The pictures an ad is stored with: the given ones, and drawn ones (told apart by
  /// `seed`) where AddAd promises them.
  static AdPictures DrawMissing(const AdRecord& ad, AdPictures pictures, std::uint32_t seed);
  static std::string PictureName(std::int32_t id, const char* suffix);

  /// Our own catalogue of other games, to show until the operator adds real ones.
  struct SeedAd {
    AdRecord ad;
    AdPictures pictures;
  };
  static std::vector<SeedAd> SeedAds();
};

}  // namespace adserver
