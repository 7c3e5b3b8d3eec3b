#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/PixelImage.h"

namespace engine {

struct PngCodecSettings {
  /// Pictures whose header claims more than these are refused before any pixel memory
  /// is taken, so a tiny file cannot make the game allocate gigabytes.
  int maxWidth = 8192;
  int maxHeight = 8192;
  std::int64_t maxPixels = std::int64_t{4096} * 4096;
  /// Files larger than this are not read at all.
  std::size_t maxFileBytes = std::size_t{256} << 20;
  /// Upper bound on memory for ancillary chunks (text, colour profiles) while decoding.
  std::size_t maxChunkCacheBytes = std::size_t{16} << 20;
  /// zlib level 0 (fastest, largest) to 9 (slowest, smallest).
  int compressionLevel = 6;
};

/// PNG to and from RGBA8 images. Every PNG colour type and bit depth decodes to RGBA8
/// (a missing alpha channel reads as 255). Failures return an empty result and, when
/// `error` is given, a sentence saying why; nothing throws. Thread-safe: the codec holds
/// only its settings.
class PngCodec {
 public:
  explicit PngCodec(PngCodecSettings settings = {});

  std::optional<PixelImage> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr) const;
  std::optional<PixelImage> DecodeFile(const std::string& path, std::string* error = nullptr) const;

  /// Fails for an image that is not IsValid().
  std::optional<std::vector<std::uint8_t>> Encode(const PixelImage& image, std::string* error = nullptr) const;
  /// Writes through a temporary file beside `path` that is renamed over it, so a reader
  /// never sees half a file.
  bool EncodeFile(const PixelImage& image, const std::string& path, std::string* error = nullptr) const;

  const PngCodecSettings& Settings() const { return settings_; }

 private:
  PngCodecSettings settings_;
};

}  // namespace engine
