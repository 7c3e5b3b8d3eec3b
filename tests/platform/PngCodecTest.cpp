/*
 * Tests the PNG codec in memory and through files. Generated patterns are encoded and decoded
 * again, with stb as an independent second reader and writer, so a mistake made alike in both
 * directions still shows. For broken input, small helpers walk the chunks of a good encoding,
 * alter bytes and repair the checksum, which lets a forged part get past the CRC to the check it
 * is meant for. Refusals must come with a reason.
 */
#include "engine/platform/PngCodec.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"

using engine::PixelImage;
using engine::PngCodec;
using engine::PngCodecSettings;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every pixel differs from its neighbours in each channel, so a swapped channel, row
// or column shows.
PixelImage Pattern(int width, int height) {
  PixelImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // The casts wrap at 256, so large images stay in range. Pixel (2, 1) becomes 15, 19, 15,
      // 252; alpha varies as well, so a decoder that drops it is noticed.
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 13 + x * 3);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 5);
      p[3] = static_cast<std::uint8_t>(255 - (x + y) % 256);
    }
  }
  return image;
}

std::uint32_t ReadBe32(const Bytes& b, std::size_t at) {
  // PNG stores numbers with the highest byte first. The bytes are widened before shifting, since
  // shifting a promoted int left by 24 could run into its sign bit.
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

void WriteBe32(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 24);
  b[at + 1] = static_cast<std::uint8_t>(v >> 16);
  b[at + 2] = static_cast<std::uint8_t>(v >> 8);
  b[at + 3] = static_cast<std::uint8_t>(v);
}

// Recomputes the CRC of the chunk starting at `at` (its length field), so a forged
// chunk passes the CRC check and the decoder has to judge its contents.
void FixCrc(Bytes& b, std::size_t at) {
  const std::uint32_t length = ReadBe32(b, at);
  // The CRC covers the chunk's type and data but not its length field, hence length + 4 bytes
  // starting at offset 4. For the header chunk at 8 with 13 data bytes, the result goes to 8 + 8 +
  // 13 = 29. Call this after the last change to the chunk.
  const uLong crc = crc32(0L, &b[at + 4], static_cast<uInt>(length + 4));
  WriteBe32(b, at + 8 + length, static_cast<std::uint32_t>(crc));
}

// Offset of the first chunk of the given type.
std::size_t FindChunk(const Bytes& b, const char* type) {
  // Starts behind the 8-byte signature. A chunk takes 12 bytes besides its data (length, type and
  // CRC), so the step after the 13-byte header goes from 8 to 33. Meant for well-formed files,
  // since the length fields are believed.
  for (std::size_t at = 8; at + 12 <= b.size(); at += 12 + ReadBe32(b, at)) {
    if (std::memcmp(&b[at + 4], type, 4) == 0) return at;
  }
  return std::string::npos;
}

// A valid encoding whose header has been rewritten to claim other dimensions.
Bytes WithClaimedSize(const Bytes& png, std::uint32_t width, std::uint32_t height) {
  Bytes forged = png;
  // The header chunk is always first, at 8, so its width lies at 16 and its height at 20. The
  // pixel data is left as it was, so only the header makes the false claim.
  WriteBe32(forged, 16, width);
  WriteBe32(forged, 20, height);
  FixCrc(forged, 8);
  return forged;
}

void AppendToVector(void* context, void* data, int size) {
  // The stb writer may hand over its output in several pieces, so each is appended.
  auto* out = static_cast<Bytes*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

TEST(PngCodecTest, EncodedImagesDecodeToTheSamePixelsHereAndInAnotherDecoder) {
  const PngCodec codec;
  // One pixel is the smallest image, 37 x 23 has odd sides, and 256 x 3 takes the alpha pattern
  // through its wrap.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {37, 23}, {256, 3}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const PixelImage original = Pattern(w, h);
    std::string error;
    const auto png = codec.Encode(original, &error);
    ASSERT_TRUE(png) << error;
    ASSERT_GT(png->size(), 8u);
    EXPECT_EQ(std::memcmp(png->data(), "\x89PNG\r\n\x1a\n", 8), 0);

    const auto decoded = codec.Decode(*png, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, w);
    EXPECT_EQ(decoded->height, h);
    EXPECT_EQ(decoded->rgba, original.rgba);

    int sw = 0, sh = 0, channels = 0;
    // The final 4 asks stb for RGBA whatever the file holds, so its buffer has the same layout as
    // the original.
    stbi_uc* pixels = stbi_load_from_memory(png->data(), static_cast<int>(png->size()), &sw, &sh, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(sw, w);
    EXPECT_EQ(sh, h);
    EXPECT_EQ(Bytes(pixels, pixels + original.rgba.size()), original.rgba);
    // stb allocated the buffer, so stb's own function has to release it.
    stbi_image_free(pixels);
  }
}

TEST(PngCodecTest, OtherColourTypesExpandToRgba) {
  // Written by another encoder: grey, grey + alpha, RGB. Missing channels follow the
  // PNG rules: grey fills r, g and b; a missing alpha is opaque.
  const int w = 5, h = 4;
  const PngCodec codec;
  for (int channels : {1, 2, 3}) {
    SCOPED_TRACE(channels);
    Bytes source(static_cast<std::size_t>(w) * h * channels);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 11 + 3);
    Bytes png;
    // The last argument is the row stride in bytes; the source rows are packed, so it is width
    // times channels. Zero would mean that writing failed.
    ASSERT_NE(stbi_write_png_to_func(AppendToVector, &png, w, h, channels, source.data(), w * channels), 0);

    std::string error;
    const auto decoded = codec.Decode(png, &error);
    ASSERT_TRUE(decoded) << error;
    ASSERT_EQ(decoded->rgba.size(), static_cast<std::size_t>(w) * h * 4);
    for (int p = 0; p < w * h; ++p) {
      const std::uint8_t* in = &source[static_cast<std::size_t>(p) * channels];
      const std::uint8_t* out = &decoded->rgba[static_cast<std::size_t>(p) * 4];
      const std::uint8_t r = in[0];
      const std::uint8_t g = channels == 3 ? in[1] : in[0];
      const std::uint8_t b = channels == 3 ? in[2] : in[0];
      // Only the two-channel source carries alpha, in its second byte; for grey and RGB the
      // decoder must supply 255.
      const std::uint8_t a = channels == 2 ? in[1] : 255;
      ASSERT_EQ(out[0], r) << "pixel " << p;
      ASSERT_EQ(out[1], g) << "pixel " << p;
      ASSERT_EQ(out[2], b) << "pixel " << p;
      ASSERT_EQ(out[3], a) << "pixel " << p;
    }
  }
}

TEST(PngCodecTest, BrokenInputIsRefusedWithAReason) {
  const PngCodec codec;
  const auto good = codec.Encode(Pattern(64, 64));
  ASSERT_TRUE(good);
  const std::size_t idat = FindChunk(*good, "IDAT");
  ASSERT_NE(idat, std::string::npos);

  Bytes badCrc = *good;
  // The data begins 8 bytes into the chunk, after length and type. Changing one byte there without
  // repairing the CRC leaves the mismatch to be found.
  badCrc[idat + 8 + 5] ^= 0x55;
  // Garbage inside the compressed pixel data, with a matching CRC, reaches the inflater.
  Bytes badDeflate = badCrc;
  // Keeps the two-byte zlib header, so the failure comes from the deflate stream: a first byte of
  // 0xFF asks for the reserved block type 3. The loop stops before the stored CRC, which the next
  // call recomputes.
  for (std::size_t i = idat + 8 + 2; i < idat + 8 + ReadBe32(*good, idat); ++i) badDeflate[i] = 0xFF;
  FixCrc(badDeflate, idat);
  Bytes badHeader = *good;
  // The bit depth follows width and height in the header: 8 + 8 + 8 = 24.
  badHeader[24] = 3;  // bit depth 3 does not exist
  FixCrc(badHeader, 8);
  Bytes zeroWidth = WithClaimedSize(*good, 0, 64);

  // The cuts fall at different stages of reading: after 20 bytes the height is missing, at idat +
  // 40 only 32 bytes of pixel data are left, and the last 12 bytes are the empty end chunk.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"signature only", Bytes(good->begin(), good->begin() + 8)},
      {"cut inside the header", Bytes(good->begin(), good->begin() + 20)},
      {"cut inside the pixel data", Bytes(good->begin(), good->begin() + static_cast<std::ptrdiff_t>(idat + 40))},
      {"missing the end", Bytes(good->begin(), good->end() - 12)},
      {"pixel data CRC wrong", badCrc},
      {"pixel data not deflate", badDeflate},
      {"impossible bit depth", badHeader},
      {"zero width", zeroWidth},
      {"not a PNG", Bytes(300, 0x42)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(codec.Decode(bytes, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(PngCodecTest, HeadersClaimingTooManyPixelsAreRefusedBeforeDecoding) {
  const auto small = PngCodec().Encode(Pattern(16, 16));
  ASSERT_TRUE(small);
  PngCodecSettings tight;
  // The side limits alone would allow 16 x 32 = 512 pixels, so the limit of 256 can be tested
  // separately: 16 x 17 = 272 passes both sides and is still refused, while 16 x 16 hits the limit
  // exactly and is allowed.
  tight.maxWidth = 16;
  tight.maxHeight = 32;
  tight.maxPixels = 256;

  struct Case {
    std::uint32_t width, height;
    PngCodecSettings settings;
    const char* expectedText;  // nullptr: the size is allowed
  };
  const std::vector<Case> cases = {
      {100000, 100000, {}, "larger than the allowed"}, {0x7fffffff, 1, {}, "larger than the allowed"},
      {5000, 5000, {}, "more than the allowed"},       {16, 16, tight, nullptr},
      {17, 1, tight, "larger than the allowed"},       {1, 33, tight, "larger than the allowed"},
      {16, 17, tight, "more than the allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::string error;
    // The forged file still holds data for just 16 x 16 pixels, so the expected message about size
    // can only come from checking the header.
    const auto image = PngCodec(c.settings).Decode(WithClaimedSize(*small, c.width, c.height), &error);
    if (c.expectedText == nullptr) {
      EXPECT_TRUE(image) << error;
    } else {
      EXPECT_FALSE(image);
      EXPECT_NE(error.find(c.expectedText), std::string::npos) << error;
      // The reason must also quote the claimed size, for example "17 x 1".
      EXPECT_NE(error.find(std::to_string(c.width) + " x " + std::to_string(c.height)), std::string::npos) << error;
    }
  }
}

TEST(PngCodecTest, InvalidImagesAreNotEncoded) {
  PixelImage wrongSize = Pattern(4, 4);
  // Leaves 63 bytes where 4 x 4 pixels need 64.
  wrongSize.rgba.pop_back();
  PixelImage empty;
  // A negative side must be caught before a buffer size is calculated from it.
  PixelImage negative{-2, 3, {}};
  const PngCodec codec;
  for (const PixelImage* image : {&wrongSize, &empty, &negative}) {
    std::string error;
    EXPECT_FALSE(codec.Encode(*image, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(PngCodecTest, FilesRoundTripAndFailuresLeaveNothingBehind) {
  TempDir dir;
  ASSERT_TRUE(dir.Ok());
  const PngCodec codec;
  const PixelImage original = Pattern(20, 10);
  const std::string path = dir.File("shot.png");
  std::string error;
  ASSERT_TRUE(codec.EncodeFile(original, path, &error)) << error;
  auto decoded = codec.DecodeFile(path, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->rgba, original.rgba);

  // Overwriting replaces the whole file.
  ASSERT_TRUE(codec.EncodeFile(Pattern(3, 3), path, &error)) << error;
  // Reading a width of 3 shows that no part of the earlier 20 x 10 file decides the result.
  decoded = codec.DecodeFile(path, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->width, 3);

  // The folder does not exist and must not be created. The message has to name the path, so that a
  // log line alone tells which file failed.
  EXPECT_FALSE(codec.EncodeFile(original, dir.File("missing/shot.png"), &error));
  EXPECT_NE(error.find("missing/shot.png"), std::string::npos) << error;
  EXPECT_FALSE(codec.DecodeFile(dir.File("absent.png"), &error));
  EXPECT_NE(error.find("absent.png"), std::string::npos) << error;

  // The length is given because the text holds NUL bytes: 8 of signature and 2 of a chunk length
  // that breaks off.
  std::ofstream(dir.File("truncated.png"), std::ios::binary).write("\x89PNG\r\n\x1a\n\0\0", 10);
  EXPECT_FALSE(codec.DecodeFile(dir.File("truncated.png"), &error));
  EXPECT_NE(error.find("truncated.png"), std::string::npos) << error;

  // The file at this path is a valid image, so only its size in bytes can be the reason for
  // refusing it.
  PngCodecSettings tinyFiles;
  tinyFiles.maxFileBytes = 16;
  EXPECT_FALSE(PngCodec(tinyFiles).DecodeFile(path, &error));
  EXPECT_NE(error.find("more than the allowed 16"), std::string::npos) << error;

  // The listing would reveal a leftover temporary file or a newly made "missing" folder. It is
  // sorted because directory iteration has no fixed order.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"shot.png", "truncated.png"}));
}

}  // namespace
