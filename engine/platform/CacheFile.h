#pragma once
// Things the game makes once and keeps between runs in <data folder>/cache: each file is
// named by a hash of everything that went into it, so changed content is simply another
// file, and carries a checksum, so a damaged one is made again instead of trusted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

struct ApplicationState;

// 64-bit FNV-1a over whatever is fed to it, in order.
class ContentHash {
 public:
  ContentHash& Bytes(const void* data, size_t size);
  // The length goes in too, so "ab" + "c" and "a" + "bc" differ.
  ContentHash& Text(std::string_view text);
  template <class T>
  ContentHash& Value(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return Bytes(&value, sizeof value);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

enum class CacheReadStatus {
  Missing,  // no file (or the game keeps no cache): make the thing
  Stale,    // a file of an older format: make the thing again
  Damaged,  // a file that is not what it claims to be: make the thing again
  Ok,       // `payload` holds what was saved
};

struct CacheReadResult {
  CacheReadStatus status = CacheReadStatus::Missing;
  std::string payload;
  std::string why;  // for Stale and Damaged, what was wrong
  bool ok() const { return status == CacheReadStatus::Ok; }
};

// The cache of one kind of thing: its files start with `stem` and a four-letter tag;
// `formatVersion` moves whenever the layout of the payload changes.
class CacheFiles {
 public:
  enum class Keep {
    Latest,  // one thing a stem: a file for a new key replaces the others
    All,     // many things a stem (one per input), all kept
  };
  CacheFiles(std::string_view stem, const char (&tag)[5], uint32_t formatVersion, Keep keep = Keep::Latest);

  // "<data>/cache/<stem>-<key in hex>.bin", or empty when the game has no data folder it
  // may write to (then nothing is read or kept).
  std::string PathFor(const ApplicationState& app, uint64_t key) const;
  // Reads the file for `key`; refuses anything but a regular file of at most `maxBytes`.
  // With Keep::Latest, a missing file beside one for another key is Stale.
  CacheReadResult Read(const std::string& path, uint64_t key, size_t maxBytes) const;
  // Writes aside and renames, so a run stopped half way never leaves half a file; with
  // Keep::Latest also removes this stem's files for other keys (made from content that
  // has since changed). False when nothing could be kept; the caller goes on without a
  // cache.
  bool Write(const std::string& path, uint64_t key, std::string_view payload) const;

 private:
  std::string stem_;
  char tag_[4];
  uint32_t version_;
  Keep keep_;
};

}  // namespace engine
