/*
 * Turns a UTF-8 string into positioned lines and glyph quads, and draws them. LayoutText decodes
 * the text and runs LayoutAtSize once, or several times when best fit searches for a size. Layout
 * works in pixels and divides by the pixels-per-unit scale on the way out. Text calls it without
 * rasterising to measure, and with rasterising in Populate, which caches the result and applies
 * colour and pixel snapping at draw time.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Part of the cache test in Populate: a field added to TextSettings must be added here too, or
// changing it would leave the old layout on screen.
bool SameSettings(const TextSettings& a, const TextSettings& b) {
  return a.fontSize == b.fontSize && a.alignment == b.alignment && a.horizontalOverflow == b.horizontalOverflow &&
         a.verticalOverflow == b.verticalOverflow && a.lineSpacing == b.lineSpacing && a.bestFit == b.bestFit &&
         a.bestFitMin == b.bestFitMin && a.bestFitMax == b.bestFitMax;
}

// Both helpers rely on TextAnchor listing three columns per row: LowerCenter is 7, giving column 1
// and row 2.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

// One pass at one size, in pixels.
TextLayout LayoutAtSize(Font& font, const std::vector<uint32_t>& cps, const TextSettings& s, int size, float ppu,
                        float boxW, float boxH, bool rasterise) {
  TextLayout out;
  out.fontSize = size;
  // Size 14 at scale 1.5 becomes 21 pixels. The clamp keeps tiny scales from reaching zero.
  int px = std::clamp(static_cast<int>(std::lround(size * ppu)), 1, Font::kMaxPixelSize);
  float W = boxW * ppu, H = boxH * ppu;
  Font::Metrics m = font.GetMetrics(px);
  float lineH = m.lineHeight * s.lineSpacing;
  bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;

  // Break into lines: explicit breaks, then greedy word wrap at spaces; a word longer
  // than the box is broken between characters.
  std::vector<std::u32string> lines;
  std::u32string cur;
  float curW = 0;
  size_t lastBreak = 0;  // index just after the last space in `cur`
  auto width = [&](const std::u32string& str, size_t from, size_t to) {
    float w = 0;
    for (size_t i = from; i < to; ++i) w += font.Advance(str[i], px);
    return w;
  };
  for (uint32_t cp : cps) {
    // Dropped, so "\r\n" makes a single break.
    if (cp == '\r') continue;
    if (cp == '\n') {
      lines.push_back(cur);
      cur.clear();
      curW = 0;
      lastBreak = 0;
      continue;
    }
    float adv = font.Advance(cp, px);
    // Spaces do not trigger a wrap but hang over the edge. Requiring a non-empty `cur` gives each
    // line at least one character even in a very narrow box. With advances of 10 and W = 55, "aa
    // bb cc" breaks at the first c, leaving "aa bb " as a line.
    if (wrap && W > 0 && cp != ' ' && curW + adv > W + 0.01f && !cur.empty()) {
      if (lastBreak > 0) {
        lines.push_back(cur.substr(0, lastBreak));
        cur = cur.substr(lastBreak);
      } else {
        lines.push_back(cur);
        cur.clear();
        out.brokeWord = true;
      }
      // What moved down holds no space, as it followed the last one; it needs only its width
      // measured again.
      curW = width(cur, 0, cur.size());
      lastBreak = 0;
    }
    cur.push_back(static_cast<char32_t>(cp));
    curW += adv;
    if (cp == ' ') lastBreak = cur.size();
  }
  // Pushed even when empty, so text ending in a line break gets a blank last line.
  lines.push_back(cur);

  // Drop the lines that do not fit the box's height.
  float blockOf1 = m.ascender - m.descender;
  // The first line needs ascender to descender, each further one a line height. With 18, 20 and H
  // = 60, three lines take 58 and a fourth would take 78, so three stay. A box too low for one
  // line keeps none.
  size_t keep = lines.size();
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    keep = 0;
    while (keep < lines.size() && static_cast<float>(keep) * lineH + blockOf1 <= H + 0.5f) ++keep;
  }
  out.truncated = keep < lines.size();
  lines.resize(keep);
  float total = lines.empty() ? 0 : static_cast<float>(lines.size() - 1) * lineH + blockOf1;

  // y grows upwards, and `top` is the upper edge of the block. With H = 100 and total = 58, it is
  // 100 for upper, 79 for middle and 58 for lower.
  float top = H;
  if (Row(s.alignment) == 1) top = H / 2 + total / 2;
  if (Row(s.alignment) == 2) top = total;

  float widest = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u32string& line = lines[i];
    size_t visible = line.size();
    while (visible > 0 && line[visible - 1] == U' ') --visible;
    // Trailing spaces are left out of the width, so they do not push centred or right-aligned text
    // aside.
    float lw = width(line, 0, visible);
    widest = std::max(widest, lw);
    float x = 0;
    if (Column(s.alignment) == 1) x = (W - lw) / 2;
    if (Column(s.alignment) == 2) x = W - lw;
    x = std::round(x);
    float baseline = std::round(top - m.ascender - static_cast<float>(i) * lineH);
    TextLayout::Line L;
    L.firstGlyph = static_cast<int>(out.glyphs.size());
    L.x = x / ppu;
    L.width = lw / ppu;
    L.baseline = baseline / ppu;
    L.text = line;
    if (rasterise) {
      float pen = x;
      for (size_t k = 0; k < line.size(); ++k) {
        const Font::Glyph& g = font.GetGlyph(line[k], px);
        // A glyph without a page makes no quad but still advances the pen, so glyphCount can be
        // smaller than the line's length.
        if (g.page >= 0) {
          Rect r{(pen + g.box.x) / ppu, (baseline + g.box.y) / ppu, g.box.width / ppu, g.box.height / ppu};
          out.glyphs.push_back(TextLayout::GlyphQuad{r, g.uv, g.page});
        }
        pen += g.advance;
      }
    }
    L.glyphCount = static_cast<int>(out.glyphs.size()) - L.firstGlyph;
    out.lines.push_back(std::move(L));
  }
  out.width = widest / ppu;
  out.height = total / ppu;
  return out;
}

}  // namespace

TextLayout LayoutText(Font& font, const std::string& text, const TextSettings& s, float boxW, float boxH, float ppu,
                      bool rasterise) {
  // Written this way round so that NaN is caught as well.
  if (!(ppu > 0)) ppu = 1;
  std::vector<uint32_t> cps = DecodeUtf8(text);
  if (!s.bestFit) return LayoutAtSize(font, cps, s, s.fontSize, ppu, boxW, boxH, rasterise);
  // Largest size in [min, max] whose text fits the box without dropping lines or
  // running over its width.
  int lo = std::max(1, std::min(s.bestFitMin, s.bestFitMax)), hi = std::max(s.bestFitMin, s.bestFitMax);
  // Used when no size fits.
  int best = lo;
  TextSettings probe = s;
  // Overflow keeps every line and would report nothing as truncated, so the probes force Truncate;
  // the final pass uses the caller's setting.
  probe.verticalOverflow = VerticalWrapMode::Truncate;
  // Binary search, assuming that whatever fits at one size fits at smaller ones. For 10 to 40 it
  // tries 25, then 33 if that fits or 17 if not, with at most five probes. Probes make no quads.
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    TextLayout L = LayoutAtSize(font, cps, probe, mid, ppu, boxW, boxH, false);
    // A word split between its letters does not count as fitting while a smaller size
    // keeps it whole.
    bool fits = !L.truncated && !L.brokeWord && L.width <= boxW + 0.5f / ppu;
    if (fits) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return LayoutAtSize(font, cps, s, best, ppu, boxW, boxH, rasterise);
}

Font* Text::ResolveFont() {
  if (font) return font.get();
  // fontStyle matters just for this fallback; an assigned font is used as it is.
  return gameObject()->engine().System<UiSystem>().DefaultFont(fontStyle == FontStyle::Bold);
}

TextSettings Text::Settings() const {
  TextSettings s;
  s.fontSize = fontSize;
  s.alignment = alignment;
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  s.lineSpacing = lineSpacing;
  s.bestFit = resizeTextForBestFit;
  s.bestFitMin = resizeTextMinSize;
  s.bestFitMax = resizeTextMaxSize;
  return s;
}

TextLayout Text::GetLayout() {
  Font* f = ResolveFont();
  if (!f) return {};
  Rect r = rectTransform()->rect();
  return LayoutText(*f, text, Settings(), r.width, r.height, 1, false);
}

float Text::preferredWidth() {
  Font* f = ResolveFont();
  if (!f) return 0;
  TextSettings s = Settings();
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  // Best fit against the zero-sized box passed here would settle on the smallest size.
  s.bestFit = false;
  return LayoutText(*f, text, s, 0, 0, 1, false).width;
}

float Text::preferredHeight() {
  Font* f = ResolveFont();
  if (!f) return 0;
  TextSettings s = Settings();
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.bestFit = false;
  // The height of 0 drops no lines, because overflow is set above.
  return LayoutText(*f, text, s, rectTransform()->rect().width, 0, 1, false).height;
}

void Text::Populate(const UiDrawContext& ctx, OverlayDrawList& out) {
  if (text.empty()) return;
  Font* f = ResolveFont();
  if (!f) return;
  float ppu = ctx.toScreen->ScaleX();
  if (!(ppu > 0)) return;
  TextSettings s = Settings();
  const Rect& r = ctx.localRect;
  // Colour and alpha are not part of the key, so fades reuse the layout. A change of canvas scale
  // does not, as glyphs are rasterised per pixel size.
  if (!cacheValid_ || cacheKey_.text != text || !SameSettings(cacheKey_.settings, s) || cacheKey_.w != r.width ||
      cacheKey_.h != r.height || cacheKey_.scale != ppu || cacheKey_.font != f) {
    cache_ = LayoutText(*f, text, s, r.width, r.height, ppu, true);
    cacheKey_ = CacheKey{text, s, r.width, r.height, ppu, f, f->pages().size()};
    cacheValid_ = true;
  }
  Color c = DrawColor();
  c.a *= ctx.alpha;
  // Glyphs were rasterised for whole-pixel positions; shift the text so its origin
  // lands on a pixel, or bilinear filtering would blur every glyph.
  Vector2 snap;
  const UiMatrix& m = *ctx.toScreen;
  if (m.IsAxisAligned()) {
    float sx = m.a * r.x + m.tx, sy = m.d * r.y + m.ty;
    // The shift is found in pixels and divided back into local units: with m.a = 2 and sx = 10.6,
    // it is 0.4 / 2 = 0.2.
    snap = {(std::round(sx) - sx) / m.a, (std::round(sy) - sy) / m.d};
  }
  const auto& pages = f->pages();
  for (const auto& g : cache_.glyphs) {
    if (g.page < 0 || static_cast<size_t>(g.page) >= pages.size()) continue;
    // Glyph rects start at the text rect's bottom-left corner, so its position is added here.
    Rect local{r.x + g.rect.x + snap.x, r.y + g.rect.y + snap.y, g.rect.width, g.rect.height};
    ctx.AddQuad(out, local, g.uv, c, pages[static_cast<size_t>(g.page)]);
  }
}

}  // namespace engine
