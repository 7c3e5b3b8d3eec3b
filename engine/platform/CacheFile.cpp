/*
 * Maps a content key to a file path and moves payloads between memory and that file behind a
 * 32-byte header. Callers hash their inputs with ContentHash, pass the key to PathFor, then hand
 * the same path and key to Read and Write. Write fills the header that Read checks field by field,
 * so the two must change together. An empty path makes Read report Missing and Write return false.
 */
#include "engine/platform/CacheFile.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/platform/FileRead.h"

namespace engine {

namespace fs = std::filesystem;

ContentHash& ContentHash::Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  // h_ carries over between calls, so "ab" fed at once or as "a" then "b" hashes the same; only
  // Text marks where a piece ends.
  for (size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
  return *this;
}

ContentHash& ContentHash::Text(std::string_view text) {
  Value(static_cast<uint64_t>(text.size()));
  return Bytes(text.data(), text.size());
}

namespace {

// The payload's checksum, eight bytes a step: cache files run to megabytes and are
// checked on every start, so a byte-wise hash would cost a few milliseconds each.
uint64_t Checksum(const char* data, size_t size) {
  // The size seeds the hash, and the shift in the loop brings high bits back down, since
  // multiplying only carries upwards. For 20 bytes the loop takes two words and the tail four
  // single bytes.
  uint64_t h = 0x9e3779b97f4a7c15ull ^ size;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
  return h ^ (h >> 32);
}

struct Header {
  char tag[4];
  uint32_t version;
  uint64_t key;
  uint64_t size;
  uint64_t checksum;
};
// 4 + 4 + 8 + 8 + 8 leaves no room for padding, so the struct can be copied to and from the file
// as raw bytes.
static_assert(sizeof(Header) == 32);

// "<stem>-" then sixteen hex digits and ".bin": one of this stem's files.
bool IsStemFile(const std::string& name, const std::string& stem) {
  // The length test comes first and keeps the indexing below in range. It also keeps stems apart:
  // names for "skin" have 25 characters, so "skin-low-" with its digits and ".bin", at 29, is
  // refused.
  if (name.size() != stem.size() + 1 + 16 + 4 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '-')
    return false;
  for (size_t i = stem.size() + 1; i < stem.size() + 17; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return name.compare(name.size() - 4, 4, ".bin") == 0;
}

}  // namespace

CacheFiles::CacheFiles(std::string_view stem, const char (&tag)[5], uint32_t formatVersion, Keep keep)
    : stem_(stem), version_(formatVersion), keep_(keep) {
  std::memcpy(tag_, tag, 4);
}

std::string CacheFiles::PathFor(const ApplicationState& app, uint64_t key) const {
  if (app.dataPath.empty() || !app.dataWritable) return {};
  // A dash, sixteen digits, ".bin" and the closing null take 22 of these.
  char name[24];
  std::snprintf(name, sizeof name, "-%016llx.bin", static_cast<unsigned long long>(key));
  return (fs::path(app.dataPath) / "cache" / (stem_ + name)).string();
}

CacheReadResult CacheFiles::Read(const std::string& path, uint64_t key, size_t maxBytes) const {
  CacheReadResult r;
  if (path.empty()) return r;
  // maxBytes limits the payload alone, so the header is added on top.
  FileReadResult file = ReadRegularFile(path, maxBytes + sizeof(Header));
  if (file.status == FileReadResult::Status::Missing) {
    if (keep_ == Keep::All) return r;
    // Another file of this stem means the content it was made from has changed.
    std::error_code ec;
    const fs::path own(path);
    for (fs::directory_iterator it(own.parent_path(), ec), end; !ec && it != end; it.increment(ec))
      if (it->path() != own && IsStemFile(it->path().filename().string(), stem_)) {
        r.status = CacheReadStatus::Stale;
        r.why = "made from older content";
        break;
      }
    return r;
  }
  auto damaged = [&](std::string why) {
    r.status = CacheReadStatus::Damaged;
    r.why = std::move(why);
    r.payload.clear();
    return r;
  };
  if (!file.ok()) return damaged(file.error);
  Header h;
  if (file.bytes.size() < sizeof h) return damaged("shorter than its header");
  std::memcpy(&h, file.bytes.data(), sizeof h);
  if (std::memcmp(h.tag, tag_, 4) != 0) return damaged("not a cache file of this kind");
  if (h.version != version_) {
    r.status = CacheReadStatus::Stale;
    r.why = "written in an older format";
    return r;
  }
  if (h.key != key) return damaged("holds another content than its name says");
  // The file is at least a header long here, so the subtraction cannot wrap, and a matching size
  // keeps Checksum inside the buffer.
  if (h.size != file.bytes.size() - sizeof h) return damaged("cut short or overlong");
  if (Checksum(file.bytes.data() + sizeof h, h.size) != h.checksum)
    return damaged("its checksum does not match");
  r.status = CacheReadStatus::Ok;
  r.payload = file.bytes.substr(sizeof h);
  return r;
}

bool CacheFiles::Write(const std::string& path, uint64_t key, std::string_view payload) const {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path own(path);
  fs::create_directories(own.parent_path(), ec);
  // Named by the process, so two games on one data folder (or tests side by side) never
  // write into the same half-made file; whichever renames last leaves a whole one.
  const std::string part = path + "." + std::to_string(::getpid()) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    Header h;
    std::memcpy(h.tag, tag_, 4);
    h.version = version_;
    h.key = key;
    h.size = payload.size();
    h.checksum = Checksum(payload.data(), payload.size());
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
    // Closing flushes what is still buffered, so a failed late write shows in the stream's state
    // before the rename.
    out.close();
    if (!out) {
      fs::remove(part, ec);
      return false;
    }
  }
  fs::rename(part, own, ec);
  if (ec) {
    fs::remove(part, ec);
    return false;
  }
  if (keep_ == Keep::All) return true;
  // Names are gathered first and removed afterwards, because what an iterator sees of a folder
  // changed under it is unspecified.
  std::vector<fs::path> old;
  for (fs::directory_iterator it(own.parent_path(), ec), end; !ec && it != end; it.increment(ec))
    if (it->path() != own && IsStemFile(it->path().filename().string(), stem_)) old.push_back(it->path());
  for (const fs::path& p : old) fs::remove(p, ec);
  return true;
}

}  // namespace engine
