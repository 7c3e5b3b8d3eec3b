/*
 * Turns PNG bytes into RGBA8 pictures and back with libspng. Decoding checks the size before it
 * allocates pixels and returns a picture only when the data was read to its end without an error.
 * DecodeFile and EncodeFile wrap the in-memory versions, one with a size-limited read, the other
 * with a temporary file and a rename. Failures travel as an empty or false result plus an optional
 * sentence.
 */
#include "engine/platform/PngCodec.h"

#include "engine/platform/FileRead.h"

#include <spng.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace engine {
namespace {

struct CtxDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using CtxPtr = std::unique_ptr<spng_ctx, CtxDeleter>;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

void SetError(std::string* error, std::string text) {
  if (error) {
    *error = std::move(text);
  }
}

std::string Dimensions(std::int64_t w, std::int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would reach
// the sign bit. The bytes 0, 0, 1, 0 give 256.
std::uint32_t ReadBe32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The size the header claims, read straight from the bytes. libspng refuses sizes near
// 2^31 with a bare "arithmetic overflow"; looking first lets such a file get the same
// "too large, W x H" answer as any other oversized picture.
std::optional<std::pair<std::int64_t, std::int64_t>> ClaimedSize(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  // The 24 bytes are the 16 compared here plus width at 16 and height at 20. Other input yields no
  // size rather than an error, which leaves the verdict to libspng.
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kStart, sizeof kStart) != 0) {
    return std::nullopt;
  }
  return std::pair<std::int64_t, std::int64_t>{ReadBe32(bytes.data() + 16), ReadBe32(bytes.data() + 20)};
}

}  // namespace

PngCodec::PngCodec(PngCodecSettings settings) : settings_(settings) {}

std::optional<PixelImage> PngCodec::Decode(std::span<const std::uint8_t> bytes, std::string* error) const {
  CtxPtr ctx(spng_ctx_new(0));
  if (!ctx) {
    SetError(error, "PNG decoder could not be created");
    return std::nullopt;
  }
  // The sides are checked before the product, and since their limits are ints, w * h then fits in
  // 64 bits. By default 8192 x 2048 just passes with 16,777,216 pixels, while 8192 x 2049 is
  // refused although both sides are in range.
  auto checkSize = [&](std::int64_t w, std::int64_t h) {
    if (w > settings_.maxWidth || h > settings_.maxHeight) {
      SetError(error, "PNG of " + Dimensions(w, h) + " pixels is larger than the allowed " +
                          Dimensions(settings_.maxWidth, settings_.maxHeight));
      return false;
    }
    if (w * h > settings_.maxPixels) {
      SetError(error, "PNG of " + Dimensions(w, h) + " pixels has more than the allowed " +
                          std::to_string(settings_.maxPixels) + " pixels");
      return false;
    }
    return true;
  };
  if (const auto claimed = ClaimedSize(bytes); claimed && !checkSize(claimed->first, claimed->second)) {
    return std::nullopt;
  }
  // No chunk can be larger than the buffer it sits in; the cache limit is what keeps
  // compressed text or profile chunks from inflating without bound.
  spng_set_chunk_limits(ctx.get(), bytes.size(), settings_.maxChunkCacheBytes);
  int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  spng_ihdr ihdr{};
  if (rc == 0) {
    rc = spng_get_ihdr(ctx.get(), &ihdr);
  }
  if (rc != 0) {
    SetError(error, std::string("not a readable PNG: ") + spng_strerror(rc));
    return std::nullopt;
  }
  const std::int64_t w = ihdr.width;
  const std::int64_t h = ihdr.height;
  // Repeated with the numbers libspng parsed, as these are the ones the allocation uses.
  if (!checkSize(w, h)) {
    return std::nullopt;
  }
  std::size_t size = 0;
  rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  // PixelImage::IsValid demands exactly this byte count; at the default pixel limit it is
  // 67,108,864.
  if (rc != 0 || size != static_cast<std::size_t>(w * h * 4)) {
    SetError(error, std::string("not a readable PNG: ") + (rc ? spng_strerror(rc) : "unexpected size"));
    return std::nullopt;
  }
  PixelImage image;
  // The casts cannot cut anything off, because checkSize held both sides to int limits.
  image.width = static_cast<int>(w);
  image.height = static_cast<int>(h);
  image.rgba.resize(size);
  // The last flag applies a transparency chunk to the alpha channel; without it those pixels would
  // come out opaque.
  rc = spng_decode_image(ctx.get(), image.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  // libspng stops after the pixel data; reading on to the end chunk is what tells a
  // complete file from one whose tail was cut off (a half-written cache file).
  if (rc == 0) {
    rc = spng_decode_chunks(ctx.get());
  }
  // Covers both the pixels and the tail; an image filled only in part is dropped.
  if (rc != 0) {
    SetError(error, std::string("damaged PNG: ") + spng_strerror(rc));
    return std::nullopt;
  }
  return image;
}

std::optional<PixelImage> PngCodec::DecodeFile(const std::string& path, std::string* error) const {
  FileReadResult file = ReadRegularFile(path, settings_.maxFileBytes);
  if (!file.ok()) {
    SetError(error, file.status == FileReadResult::Status::Missing ? "cannot read PNG file '" + path + "': no such file"
                                                                     : "cannot read PNG file: " + file.error);
    return std::nullopt;
  }
  // Decode reports into a local string so that the path can be put in front, and the caller's
  // error may be null.
  std::string why;
  auto image = Decode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                                    file.bytes.size()),
                      &why);
  if (!image) {
    SetError(error, "PNG file '" + path + "': " + why);
  }
  return image;
}

std::optional<std::vector<std::uint8_t>> PngCodec::Encode(const PixelImage& image, std::string* error) const {
  // The unsigned casts below depend on this check, as a negative size would turn into a huge one.
  if (!image.IsValid()) {
    SetError(error, "cannot encode an image of " + Dimensions(image.width, image.height) + " pixels with " +
                        std::to_string(image.rgba.size()) + " bytes");
    return std::nullopt;
  }
  CtxPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) {
    SetError(error, "PNG encoder could not be created");
    return std::nullopt;
  }
  // Makes libspng collect the output in memory, where spng_get_png_buffer fetches it at the end.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, settings_.compressionLevel);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(image.width);
  ihdr.height = static_cast<std::uint32_t>(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int rc = spng_set_ihdr(ctx.get(), &ihdr);
  if (rc == 0) {
    // SPNG_FMT_PNG says the pixels are already laid out as the header describes, which holds for
    // 8-bit RGBA. Finalizing writes the end chunk that Decode insists on.
    rc = spng_encode_image(ctx.get(), image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  }
  if (rc != 0) {
    SetError(error, std::string("PNG encoding failed: ") + spng_strerror(rc));
    return std::nullopt;
  }
  std::size_t length = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &rc);
  if (!buffer || rc != 0) {
    // Freeing null does nothing, so one path serves both a missing buffer and an error code.
    std::free(buffer);
    SetError(error, std::string("PNG encoding failed: ") + spng_strerror(rc));
    return std::nullopt;
  }
  // The buffer is ours now and was allocated with malloc.
  const auto* begin = static_cast<const std::uint8_t*>(buffer);
  std::vector<std::uint8_t> bytes(begin, begin + length);
  std::free(buffer);
  return bytes;
}

bool PngCodec::EncodeFile(const PixelImage& image, const std::string& path, std::string* error) const {
  auto bytes = Encode(image, error);
  if (!bytes) {
    return false;
  }
  // The process id keeps two processes that write the same picture out of each other's temporary
  // file.
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  bool ok = false;
  // Cleared so that an error left by an earlier call is not reported as the reason.
  errno = 0;
  {
    // The inner scope closes the file before it is renamed.
    FilePtr file(std::fopen(temp.c_str(), "wb"));
    if (file) {
      ok = std::fwrite(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
      // fwrite may only fill a buffer, so a full disk can first show here, and FileCloser ignores
      // the result of fclose. The flush stands left of && so that it runs even after a short
      // write.
      ok = std::fflush(file.get()) == 0 && ok;
    }
  }
  std::string reason = errno ? std::strerror(errno) : "write failed";
  std::error_code ec;
  if (ok) {
    // On POSIX the rename replaces an existing file in one step, so a failed write leaves the old
    // picture as it was.
    std::filesystem::rename(temp, path, ec);
    ok = !ec;
    reason = ec.message();
  }
  if (!ok) {
    std::error_code ignored;
    // A failed removal is ignored: there may be no temporary file if fopen failed, and the caller
    // needs the first reason.
    std::filesystem::remove(temp, ignored);
    SetError(error, "cannot write PNG file '" + path + "': " + reason);
  }
  return ok;
}

}  // namespace engine
