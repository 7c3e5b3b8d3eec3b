/*
 * Copies glyph coverage from the font's pages into a new texture sized for one line of text,
 * measuring the whole line first and then placing glyph after glyph along a pen.
 */
#include "content/scenes/TextPictures.h"

#include <algorithm>
#include <cmath>

using namespace engine;

TexturePtr MakeTextPicture(Font& font, const std::string& text, int pixelHeight, Color32 color) {
  pixelHeight = std::clamp(pixelHeight, 4, Font::kMaxPixelSize);
  auto codepoints = DecodeUtf8(text);
  Font::Metrics m = font.GetMetrics(pixelHeight);
  float width = 0;
  for (uint32_t cp : codepoints) width += font.Advance(cp, pixelHeight);
  // One spare column on each side, matching the pen's start at 1: advances of 31.2 give 32 + 2 =
  // 34. Empty text gives a picture 2 wide.
  int w = std::max(1, static_cast<int>(std::ceil(width)) + 2);
  int h = std::max(1, static_cast<int>(std::ceil(m.lineHeight)));
  auto tex = std::make_shared<Texture2D>(w, h, Color32{color.r, color.g, color.b, 0});
  tex->name = text;
  float pen = 1;
  // The descender is negative, so this lifts the baseline to leave room for tails below it.
  float baseline = -m.descender;
  for (uint32_t cp : codepoints) {
    const Font::Glyph& g = font.GetGlyph(cp, pixelHeight);
    if (g.page >= 0 && g.page < static_cast<int>(font.pages().size())) {
      const Texture2D& page = *font.pages()[static_cast<size_t>(g.page)];
      int gw = static_cast<int>(g.box.width), gh = static_cast<int>(g.box.height);
      for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
          int px = static_cast<int>(g.uv.x * page.width()) + x;
          int py = static_cast<int>(g.uv.y * page.height()) + y;
          uint8_t a = page.GetPixel(px, py).a;
          if (a == 0) continue;
          int tx = static_cast<int>(pen + g.box.x) + x, ty = static_cast<int>(baseline + g.box.y) + y;
          Color32 old = tex->GetPixel(tx, ty);
          // Where glyph boxes overlap the stronger coverage wins, so a neighbour's faint edge
          // cannot wear away a stroke.
          tex->SetPixel(tx, ty, Color32{color.r, color.g, color.b, std::max(old.a, a)});
        }
      }
    }
    pen += g.advance;
  }
  tex->Apply();
  return tex;
}
