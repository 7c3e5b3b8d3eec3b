#pragma once
// A scalable font rasterised on demand into glyph atlas pages (FreeType inside). A font
// is shared by every Text that uses it and lives as long as one holds it; main thread
// only. Atlas pages are white RGBA with coverage in alpha, so a text's colour tints
// them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Font {
 public:
  struct Glyph {
    float advance = 0;   // pixels
    Rect box;            // bitmap relative to the pen on the baseline, pixels
    Rect uv;             // in the page
    int page = -1;       // -1: nothing to draw (space, empty bitmap)
  };
  struct Metrics {
    float ascender = 0;   // pixels above the baseline
    float descender = 0;  // pixels below the baseline, negative
    float lineHeight = 0;
  };

  // Loads a TrueType/OpenType file; null (and an error in the log) when it cannot.
  static std::shared_ptr<Font> Load(const std::string& path);
  // The plain face, from Debian's DejaVu package: always there, and the one that has
  // the most symbols, so it backs up the interface's own faces (ui/Theme.h).
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDefaultBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // Adds a face that draws the characters the faces before it lack (symbols, icons);
  // the first face keeps setting the metrics. False (and an error in the log) when the
  // file cannot be read; the font stays as it was.
  // With `claimsPrivateUse` the face draws the private-use characters (U+E000-U+F8FF)
  // even where an earlier face has some: they mean something different in every font,
  // and an icon face is the one that gives them their meaning here.
  bool AddFallback(const std::string& path, bool claimsPrivateUse = false);
  // Whether any face has this character.
  bool HasGlyph(uint32_t codepoint) const;
  size_t faceCount() const;

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Pixel sizes are clamped to 1..kMaxPixelSize so bad data cannot ask for huge bitmaps.
  static constexpr int kMaxPixelSize = 256;
  Metrics GetMetrics(int pixelSize);
  // Metrics only (no bitmap): what layout needs.
  float Advance(uint32_t codepoint, int pixelSize);
  // Rasterises into the atlas on first use.
  const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
  const std::vector<TexturePtr>& pages() const { return pages_; }
  const std::string& path() const { return path_; }

 private:
  Font();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<TexturePtr> pages_;
  std::string path_;
};
using FontPtr = std::shared_ptr<Font>;

// Decodes UTF-8; malformed bytes become U+FFFD, so bad text still lays out.
std::vector<uint32_t> DecodeUtf8(const std::string& text);
void AppendUtf8(std::string& out, uint32_t codepoint);
// Number of code points.
int Utf8Length(const std::string& text);

}  // namespace engine
