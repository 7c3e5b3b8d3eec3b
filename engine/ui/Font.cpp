/*
 * Opens font faces through FreeType, measures characters, draws them into shared atlas pages and
 * converts between UTF-8 and code points. Measuring and drawing both clamp the size, look in a
 * cache keyed by code point and size, and on a miss load the character into its face's single
 * glyph slot. Drawing then copies the slot's bitmap to the next free place on the last page. A
 * font needs at least one face before it is measured or drawn, which loading ensures by returning
 * null when the first face fails.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kPageSize = 1024;
// Blank texels around each glyph keep filtered sampling from picking up a neighbour.
constexpr int kPadding = 1;
// Eight 4 MB pages hold thousands of glyphs; beyond that bad data (endless sizes or
// scripts) would only eat memory, so new glyphs stop being drawn.
constexpr size_t kMaxPages = 8;
// Measuring and drawing share these flags, so an advance measured first matches the one stored
// with the drawn glyph.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

// Size sits in the upper 32 bits: code point 0x41 at 16 px gives 0x1000000041.
uint64_t Key(uint32_t cp, int size) { return (static_cast<uint64_t>(size) << 32) | cp; }
}  // namespace

struct Font::Impl {
  struct Face {
    FT_Face face = nullptr;
    // Zero matches no clamped size, so the first SetSize call reaches FreeType.
    int currentSize = 0;
    bool claimsPrivateUse = false;
  };
  FT_Library lib = nullptr;
  // The first face sets the metrics; later ones draw only what the earlier ones lack.
  std::vector<Face> faces;
  // Failed and blank glyphs are stored too, so they are not rendered again on each request.
  std::unordered_map<uint64_t, Glyph> glyphs;
  std::unordered_map<uint64_t, float> advances;
  std::unordered_map<int, Metrics> metrics;
  Glyph empty;
  // The next free position on the last page, and the height of the tallest glyph in the current
  // row.
  int shelfX = kPadding, shelfY = kPadding, shelfH = 0;
  bool warnedFull = false;

  ~Impl() {
    // Faces go before the library, because closing the library frees any faces it still owns.
    for (Face& f : faces) FT_Done_Face(f.face);
    if (lib) FT_Done_FreeType(lib);
  }
  // The face that has this character; the first one (its missing-glyph box) if none has.
  Face& FaceFor(uint32_t cp) {
    // U+E000 to U+F8FF is the private use area, where fonts assign their own symbols. Faces that
    // claim it are asked first, so an icon font added late still beats an earlier face with the
    // same code.
    if (cp >= 0xE000 && cp <= 0xF8FF)
      for (Face& f : faces)
        if (f.claimsPrivateUse && FT_Get_Char_Index(f.face, cp) != 0) return f;
    for (Face& f : faces)
      if (FT_Get_Char_Index(f.face, cp) != 0) return f;
    return faces.front();
  }
  static bool SetSize(Face& f, int px) {
    if (px == f.currentSize) return true;
    // Width 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(px)) != 0) return false;
    f.currentSize = px;
    return true;
  }
  // Loads `cp` at `px` into its face's glyph slot; null when it cannot.
  FT_Face LoadChar(uint32_t cp, int px) {
    // The next load on the same face overwrites the slot, so callers must read it before loading
    // again.
    Face& f = FaceFor(cp);
    if (!SetSize(f, px) || FT_Load_Char(f.face, cp, kLoadFlags) != 0) return nullptr;
    return f.face;
  }
};

static int ClampSize(int px) { return std::clamp(px, 1, Font::kMaxPixelSize); }

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::shared_ptr<Font> font(new Font());
  if (FT_Init_FreeType(&font->impl_->lib) != 0) {
    Log::Error("Font: FreeType did not start");
    return nullptr;
  }
  if (!font->AddFallback(path)) return nullptr;
  font->path_ = path;
  return font;
}

bool Font::AddFallback(const std::string& path, bool claimsPrivateUse) {
  FT_Face face = nullptr;
  if (FT_New_Face(impl_->lib, path.c_str(), 0, &face) != 0) {
    Log::Error("Font: cannot load \"" + path + "\"");
    return false;
  }
  impl_->faces.push_back(Impl::Face{face, 0, claimsPrivateUse});
  // What was measured before may now come from the new face (fonts are put together
  // before use, so nothing much is lost).
  impl_->advances.clear();
  // The metrics cache stays, since it depends on the first face alone. References returned earlier
  // by GetGlyph end here; the atlas pages and packing position are kept.
  impl_->glyphs.clear();
  return true;
}

bool Font::HasGlyph(uint32_t codepoint) const {
  for (const Impl::Face& f : impl_->faces)
    if (FT_Get_Char_Index(f.face, codepoint) != 0) return true;
  return false;
}

size_t Font::faceCount() const { return impl_->faces.size(); }

Font::Metrics Font::GetMetrics(int pixelSize) {
  int px = ClampSize(pixelSize);
  auto it = impl_->metrics.find(px);
  if (it != impl_->metrics.end()) return it->second;
  Metrics m;
  if (Impl::SetSize(impl_->faces.front(), px)) {
    const FT_Size_Metrics& sm = impl_->faces.front().face->size->metrics;
    // FreeType gives these in 64ths of a pixel: 1184 becomes 18.5.
    m.ascender = static_cast<float>(sm.ascender) / 64.0f;
    m.descender = static_cast<float>(sm.descender) / 64.0f;
    m.lineHeight = static_cast<float>(sm.height) / 64.0f;
  } else {
    // Estimate for a face that refuses the size: 20 px gives 16 up, 4 down and a line of 20.
    m = Metrics{px * 0.8f, -px * 0.2f, static_cast<float>(px)};
  }
  impl_->metrics[px] = m;
  return m;
}

// Measures without rendering or using atlas space; a character that cannot be loaded is remembered
// as width 0.
float Font::Advance(uint32_t cp, int pixelSize) {
  int px = ClampSize(pixelSize);
  uint64_t key = Key(cp, px);
  if (auto g = impl_->glyphs.find(key); g != impl_->glyphs.end()) return g->second.advance;
  if (auto a = impl_->advances.find(key); a != impl_->advances.end()) return a->second;
  float adv = 0;
  if (FT_Face face = impl_->LoadChar(cp, px)) adv = static_cast<float>(face->glyph->advance.x) / 64.0f;
  impl_->advances[key] = adv;
  return adv;
}

// Returns a reference into the cache, which stays valid as more glyphs are added. When rendering
// fails or there is nothing to place, the entry still keeps its advance, so the text keeps its
// spacing.
const Font::Glyph& Font::GetGlyph(uint32_t cp, int pixelSize) {
  int px = ClampSize(pixelSize);
  uint64_t key = Key(cp, px);
  if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;
  Glyph g;
  FT_Face face = impl_->LoadChar(cp, px);
  if (!face) return impl_->glyphs[key] = g;
  g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return impl_->glyphs[key] = g;
  const FT_Bitmap& bm = face->glyph->bitmap;
  int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // A space has an empty bitmap and ends here, as does a glyph over 1022 texels on a side.
  if (w <= 0 || h <= 0 || w > kPageSize - 2 * kPadding || h > kPageSize - 2 * kPadding)
    return impl_->glyphs[key] = g;

  // Shelf packing: rows of glyphs, a new page when the current one is full.
  if (impl_->shelfX + w + kPadding > kPageSize) {
    // A row starting at 1 whose tallest glyph is 20 puts the next row at 22.
    impl_->shelfY += impl_->shelfH + kPadding;
    impl_->shelfX = kPadding;
    impl_->shelfH = 0;
  }
  if (pages_.empty() || impl_->shelfY + h + kPadding > kPageSize) {
    if (pages_.size() >= kMaxPages) {
      if (!impl_->warnedFull) {
        impl_->warnedFull = true;
        Log::Warning("Font: glyph atlas full, new characters are not drawn");
      }
      return impl_->glyphs[key] = g;
    }
    // White everywhere with coverage only in alpha, so blending neighbouring texels does not
    // darken glyph edges.
    auto page = std::make_shared<Texture2D>(kPageSize, kPageSize, Color32{255, 255, 255, 0});
    page->name = "FontAtlas";
    pages_.push_back(page);
    impl_->shelfX = impl_->shelfY = kPadding;
    impl_->shelfH = 0;
  }
  Texture2D& page = *pages_.back();
  int x0 = impl_->shelfX, y0 = impl_->shelfY;
  for (int r = 0; r < h; ++r) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
    // FreeType's first row is the top one, so rows are flipped: with h = 10, row 0 lands at y0 +
    // 9.
    for (int c = 0; c < w; ++c) page.SetPixel(x0 + c, y0 + (h - 1 - r), Color32{255, 255, 255, row[c]});
  }
  page.Apply();
  impl_->shelfX += w + kPadding;
  impl_->shelfH = std::max(impl_->shelfH, h);

  g.page = static_cast<int>(pages_.size()) - 1;
  // Relative to the pen on the baseline, y up: a top of 12 and height of 16 put the bottom at -4.
  g.box = Rect{static_cast<float>(face->glyph->bitmap_left), static_cast<float>(face->glyph->bitmap_top - h),
               static_cast<float>(w), static_cast<float>(h)};
  g.uv = Rect{static_cast<float>(x0) / kPageSize, static_cast<float>(y0) / kPageSize, static_cast<float>(w) / kPageSize,
              static_cast<float>(h) / kPageSize};
  return impl_->glyphs[key] = g;
}

// Malformed input never fails: a bad lead or missing continuation byte yields U+FFFD and skips one
// byte, so decoding picks up again at the next.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  // The bounds check keeps a sequence cut off at the end of the string from reading past it.
  auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
      // Rejects overlong forms, such as C0 80 for zero; the whole sequence becomes one U+FFFD.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
      // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
      // Surrogates are not characters of their own in UTF-8.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// The inverse of DecodeUtf8 for valid code points: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Counts code points, not bytes or visible characters: a combining accent counts separately.
int Utf8Length(const std::string& text) { return static_cast<int>(DecodeUtf8(text).size()); }

}  // namespace engine
