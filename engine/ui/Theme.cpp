/*
 * Draws the interface's rounded shapes, shadows and icon badges pixel by pixel, loads its font
 * chain, and builds styled panels, buttons, tiles and titles on top of the plain ui:: builders. A
 * styled builder makes the bare object, works out its size with BuiltSize, then hands its Image to
 * Style, which fetches pictures from the engine's ThemeArt system. ThemeArt keeps white shapes in
 * two maps keyed by size, so equal sizes share one sprite and the colour comes from the Image.
 * Icons on buttons are Text objects holding one glyph, while IconPicture copies the glyph from the
 * font atlas into its own texture.
 */
#include "engine/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine::theme {

namespace {

// The error_code overload makes a missing or unreachable path return false instead of throwing.
// Only the file type is tested, so loading can still fail afterwards.
bool Readable(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Signed distance from a point to a rounded rectangle [0,w] x [0,h] of corner `r`
// (negative inside).
float RoundedDistance(float px, float py, float w, float h, float r) {
  // Clamping gives the nearest point of the rectangle shrunk by `r` on every side. `r` must be at
  // most half the shorter side, or the clamp bounds cross; the callers limit it first.
  float cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
  float outside = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - r;
  // Inside the shrunk rectangle the formula above would give a flat -r, so the distance to the
  // nearest side is used instead. For 100 by 40 with `r` 10, the middle gives -20 rather than -10.
  if (px > r && px < w - r && py > r && py < h - r) return -std::min({px, w - px, py, h - py});
  return outside;
}

ThemeArt& Art() { return Engine::Get().System<ThemeArt>(); }

}  // namespace

// Tries the rounded face, then the plain one, and gives up only when both fail. The plain face is
// added before the icons, and the icon step runs for whichever face became the main one.
FontPtr LoadInterfaceFont(bool bold, const FontFaces& faces) {
  const std::string& plain = bold ? faces.plainBold : faces.plain;
  const std::string& rounded = bold ? faces.bold : faces.text;
  FontPtr font;
  // Load may fail on a file that exists, so the next test looks at the font and not at the path.
  if (Readable(rounded)) font = Font::Load(rounded);
  if (font) {
    // The rounded face has letters only; arrows, stars and ticks come from DejaVu.
    if (Readable(plain)) font->AddFallback(plain);
  } else {
    Log::Warning("Font: the interface face \"" + rounded + "\" is missing (fonts-comfortaa), texts use DejaVu");
    if (Readable(plain)) font = Font::Load(plain);
    if (!font) {
      Log::Error("Font: no interface face can be read, texts are not drawn");
      return nullptr;
    }
  }
  if (Readable(faces.icons)) font->AddFallback(faces.icons, true);
  else
    Log::Warning("Font: the icon face \"" + faces.icons + "\" is missing (fonts-font-awesome), buttons show no icons");
  return font;
}

// None gives an empty string. The other values are code points written as UTF-8, so Back (0xF053)
// becomes three bytes.
std::string IconText(Icon icon) {
  std::string out;
  if (icon != Icon::None) AppendUtf8(out, static_cast<uint32_t>(icon));
  return out;
}

SpritePtr ThemeArt::Rounded(int width, int height, int radius) {
  width = std::clamp(width, 8, 2048);
  height = std::clamp(height, 8, 2048);
  // Limited after width and height, because the bound depends on their clamped values. The key is
  // built from the clamped numbers too, so out-of-range requests share an entry with the nearest
  // valid size.
  radius = std::clamp(radius, 0, std::min(width, height) / 2);
  auto key = std::make_tuple(width, height, radius);
  if (auto it = rounded_.find(key); it != rounded_.end()) return it->second;
  auto tex = std::make_shared<Texture2D>(width, height, Color32{255, 255, 255, 0});
  const float w = static_cast<float>(width), h = static_cast<float>(height), r = static_cast<float>(radius);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Sampled at the pixel's centre. Along a straight side the outermost pixel has d = -0.5 and
      // so full alpha; partial alpha appears where a corner's curve cuts through a pixel.
      float d = RoundedDistance(x + 0.5f, y + 0.5f, w, h, r);
      float alpha = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (alpha <= 0) continue;
      // Lit from above: the lower part a shade deeper, a two-pixel rim deeper still,
      // so a tinted shape reads as a soft, raised toy piece.
      float shade = 0.90f + 0.10f * (static_cast<float>(y) + 0.5f) / h;
      // Goes from 0 at d = -2.5 to 1 at d = -1.5. Along a straight side the first two pixels (-0.5
      // and -1.5) are darkened fully and the third (-2.5) not at all.
      float rim = std::clamp(d + 2.5f, 0.0f, 1.0f);
      shade *= 1.0f - 0.28f * rim;
      auto v = static_cast<uint8_t>(std::lround(255 * shade));
      tex->SetPixel(x, y, Color32{v, v, v, static_cast<uint8_t>(std::lround(alpha * 255))});
    }
  tex->Apply();
  tex->name = "ThemeRounded";
  auto sprite = Sprite::Create(tex);
  rounded_[key] = sprite;
  return sprite;
}

// Works like Rounded, but softness is part of the key and the picture holds only white with
// varying alpha, so the Image's shadowColor decides the tint.
SpritePtr ThemeArt::Shadow(int width, int height, int radius, int softness) {
  width = std::clamp(width, 8, 2048);
  height = std::clamp(height, 8, 2048);
  softness = std::clamp(softness, 1, 64);
  radius = std::clamp(radius, 0, std::min(width, height) / 2);
  auto key = std::make_tuple(width, height, radius, softness);
  if (auto it = shadows_.find(key); it != shadows_.end()) return it->second;
  // Blurred, so half resolution is plenty and keeps big panels cheap.
  const float scale = 0.5f;
  // The margin is added on both sides: a 100 wide shape with softness 10 covers 120 units and is
  // stored in 60 texels.
  const float W = static_cast<float>(width + 2 * softness), H = static_cast<float>(height + 2 * softness);
  const int tw = std::max(4, static_cast<int>(std::ceil(W * scale))), th = std::max(4, static_cast<int>(std::ceil(H * scale)));
  auto tex = std::make_shared<Texture2D>(tw, th, Color32{255, 255, 255, 0});
  const float s = static_cast<float>(softness);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      // Maps the texel's centre back to the shape's own coordinates, where 0 is its edge and the
      // margin is negative. With softness 10, texel 0 lands at -9.
      float px = (x + 0.5f) / scale - s, py = (y + 0.5f) / scale - s;
      float d = RoundedDistance(px, py, static_cast<float>(width), static_cast<float>(height), static_cast<float>(radius));
      // Full under the shape, fading out over `softness` with a smooth tail.
      float t = std::clamp((d + s * 0.35f) / (s * 1.35f), 0.0f, 1.0f);
      // A smoothstep turned upside down. With softness 10, alpha is 1 up to 3.5 units inside the
      // edge, about 0.83 on the edge and 0 at 10 units outside.
      float a = 1 - t * t * (3 - 2 * t);
      if (a <= 0) continue;
      tex->SetPixel(x, y, Color32{255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))});
    }
  tex->Apply();
  tex->name = "ThemeShadow";
  auto sprite = Sprite::Create(tex);
  shadows_[key] = sprite;
  return sprite;
}

// Paints three layers in order: the shaded shape, the glyph, then the strike. Unlike Rounded and
// Shadow nothing is cached, so each call makes a new texture and a caller that swaps pictures
// should hold on to the sprites.
SpritePtr ThemeArt::IconPicture(int size, int radius, Color fill, Icon icon, Color ink, bool crossed) {
  size = std::clamp(size, 8, 512);
  radius = std::clamp(radius, 0, size / 2);
  auto tex = std::make_shared<Texture2D>(size, size, Color32{0, 0, 0, 0});
  tex->name = "ThemeBadge";
  auto c32 = [](Color c, float a) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return Color32{b(c.r), b(c.g), b(c.b), b(a)};
  };
  const float n = static_cast<float>(size), r = n / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The added 1 shrinks the shape by a pixel, leaving a clear border: along a straight side
      // the outermost pixel gets d = 0.5 and is skipped, the next gets -0.5 and is solid.
      float d = RoundedDistance(x + 0.5f, y + 0.5f, n, n, static_cast<float>(radius)) + 1;
      float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (a <= 0) continue;
      float shade = (0.90f + 0.10f * (y + 0.5f) / n) * (1 - 0.25f * std::clamp(d + 2.5f, 0.0f, 1.0f));
      tex->SetPixel(x, y, c32(Color{fill.r * shade, fill.g * shade, fill.b * shade, 1}, a * fill.a));
    }
  // The icon from the interface font's atlas, centred on its ink box.
  Font* font = engine_ ? engine_->System<UiSystem>().DefaultFont(true) : nullptr;
  const auto cp = static_cast<uint32_t>(icon);
  if (font && icon != Icon::None && font->HasGlyph(cp)) {
    const Font::Glyph& g = font->GetGlyph(cp, static_cast<int>(n * 0.5f));
    // Checked before indexing, since a glyph without a valid atlas page has nothing to copy; the
    // shape then stays without an icon.
    if (g.page >= 0 && static_cast<size_t>(g.page) < font->pages().size()) {
      const Texture2D& page = *font->pages()[static_cast<size_t>(g.page)];
      // The glyph's uv rectangle is in fractions of the page, so it is scaled to whole texels
      // before copying one to one.
      const int gw = static_cast<int>(std::lround(g.uv.width * page.width()));
      const int gh = static_cast<int>(std::lround(g.uv.height * page.height()));
      const int gx = static_cast<int>(std::lround(g.uv.x * page.width()));
      const int gy = static_cast<int>(std::lround(g.uv.y * page.height()));
      const int ox = (size - gw) / 2, oy = (size - gh) / 2;
      for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
          float cov = page.GetPixel(gx + x, gy + y).a / 255.0f;
          if (cov <= 0 || ox + x < 0 || oy + y < 0 || ox + x >= size || oy + y >= size) continue;
          Color32 under = tex->GetPixel(ox + x, oy + y);
          auto mix = [&](uint8_t u, float v) { return static_cast<uint8_t>(std::lround(u + (v * 255 - u) * cov)); };
          // Only the colour moves towards the ink, by the glyph's coverage. Keeping the alpha
          // underneath stops the glyph from showing outside the shape.
          tex->SetPixel(ox + x, oy + y, Color32{mix(under.r, ink.r), mix(under.g, ink.g), mix(under.b, ink.b), under.a});
        }
    }
  }
  if (crossed)
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float dx = x + 0.5f - r, dy = y + 0.5f - r;
        if (std::sqrt(dx * dx + dy * dy) > r * 0.78f) continue;
        // Distance from the diagonal dx = dy, hence the division by the square root of 2. For a
        // size of 100 the stripe is solid up to 4.5 pixels either side and gone at 5.5, and the
        // test above ends it 39 pixels from the centre.
        float across = std::fabs(dx - dy) / 1.41421f;
        float a = std::clamp(n * 0.05f + 0.5f - across, 0.0f, 1.0f);
        if (a <= 0) continue;
        Color32 under = tex->GetPixel(x, y);
        auto mix = [&](uint8_t u, float v) { return static_cast<uint8_t>(std::lround(u + (v * 255 - u) * a)); };
        tex->SetPixel(x, y, Color32{mix(under.r, kRed.r), mix(under.g, kRed.g), mix(under.b, kRed.b), under.a});
      }
  tex->Apply();
  auto sprite = Sprite::Create(tex);
  sprite->name = "ThemeBadge";
  return sprite;
}

// Weighted brightness, with green counting most. kGold comes to about 0.78 and gets dark text,
// kOrange to about 0.64 and gets white.
bool IsLight(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.74f; }

// Can be called again on the same image: it replaces the sprite and either sets all the shadow
// fields or drops the shadow picture.
void Style(Image* image, Vector2 size, int radius, bool shadow) {
  if (!image) return;
  int w = static_cast<int>(std::lround(size.x)), h = static_cast<int>(std::lround(size.y));
  // One texel per layout unit, so each different size asked for adds a texture to the cache.
  image->sprite = Art().Rounded(w, h, radius);
  if (shadow) {
    int soft = static_cast<int>(kShadowSoftness);
    image->shadow = Art().Shadow(w, h, radius, soft);
    // Must match the softness the picture was drawn with, because that is the width of its margin.
    image->shadowSpread = kShadowSoftness;
    image->shadowOffset = kShadowOffset;
    image->shadowColor = kShadow;
  } else {
    image->shadow.reset();
  }
}

// The size an object will have, for drawing its picture: its own size, or what it
// covers of its parent when it stretches.
static Vector2 BuiltSize(const UiRect& rect, Transform* parent) {
  Vector2 size = rect.sizeDelta;
  // For stretched anchors sizeDelta is a difference from the parent's span. UiRect::Fill(10) in a
  // 400 by 300 parent has sizeDelta (-20, -20) and gives 380 by 280. An axis whose anchors
  // coincide adds nothing.
  if (rect.anchorMin.x != rect.anchorMax.x || rect.anchorMin.y != rect.anchorMax.y) {
    Rect pr{0, 0, 800, 480};
    if (RectTransform* p = parent ? RectTransform::Of(parent->gameObject()) : nullptr) pr = p->rect();
    size.x += pr.width * (rect.anchorMax.x - rect.anchorMin.x);
    size.y += pr.height * (rect.anchorMax.y - rect.anchorMin.y);
  }
  // The floor equals the smallest picture ThemeArt draws and keeps the sizes derived from it
  // positive.
  return {std::max(size.x, 8.0f), std::max(size.y, 8.0f)};
}

Image* MakePanel(const std::string& name, Transform* parent, const UiRect& rect, Color color, int radius) {
  Image* panel = ui::MakePanel(name, parent, rect, color);
  Style(panel, BuiltSize(rect, parent), radius, true);
  return panel;
}

GameObject* MakeBackdrop(const std::string& name, Transform* parent) {
  // Not passed through Style, so it gets neither rounded corners nor a shadow at the screen's
  // edges.
  return ui::MakePanel(name, parent, UiRect::Fill(), kBackdrop)->gameObject();
}

Text* MakeIcon(const std::string& name, Transform* parent, const UiRect& rect, Icon icon, int fontSize, Color color) {
  Text* t = ui::MakeText(name, parent, rect, IconText(icon), fontSize, color, TextAnchor::MiddleCenter);
  // Lets a glyph larger than its box still be drawn whole.
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  t->verticalOverflow = VerticalWrapMode::Overflow;
  return t;
}

static Text* ButtonLabel(Transform* parent, const UiRect& rect, const std::string& label, int fontSize, Color ink,
                         TextAnchor anchor) {
  Text* t = ui::MakeText("Text", parent, rect, label, fontSize, ink, anchor);
  t->fontStyle = FontStyle::Bold;
  // A long word on a small button shrinks instead of spilling over the edge.
  t->resizeTextForBestFit = true;
  t->resizeTextMaxSize = fontSize;
  // Keeps the minimum from exceeding the maximum when fontSize is below 10.
  t->resizeTextMinSize = std::min(fontSize, 10);
  return t;
}

Button* MakeButton(const std::string& name, Transform* parent, const UiRect& rect, Color color,
                   const std::string& label, int fontSize, Icon icon) {
  Button* b = ui::MakeButton(name, parent, rect, color);
  Vector2 size = BuiltSize(rect, parent);
  // The radius is capped at half the height, so a button 30 units tall gets 15 and becomes a pill.
  Style(b->GetComponent<Image>(), size, std::min(kButtonRadius, static_cast<int>(size.y * 0.5f)), true);
  const Color ink = IsLight(color) ? kInk : kWhite;
  Transform* t = b->transform();
  // A height of 50 gives 9; heights under about 22 stop at 4 and those above about 67 at 12.
  const float pad = std::clamp(size.y * 0.18f, 4.0f, 12.0f);
  if (icon == Icon::None) {
    if (!label.empty()) ButtonLabel(t, UiRect::Fill(pad), label, fontSize, ink, TextAnchor::MiddleCenter);
    return b;
  }
  if (label.empty()) {
    MakeIcon("Icon", t, UiRect::Fill(pad), icon, static_cast<int>(std::lround(std::min(size.x, size.y) * 0.48f)), ink);
    return b;
  }
  // Icon and label side by side, centred together when the label fits at its size;
  // otherwise the icon keeps the left edge and the label shrinks into what is left.
  const float iconBox = std::min(size.y - 2 * pad, static_cast<float>(fontSize) * 1.4f);
  constexpr float kGap = 6;
  float labelWidth = 0;
  if (Font* font = Engine::Get().System<UiSystem>().DefaultFont(true))
    for (uint32_t cp : DecodeUtf8(label)) labelWidth += font->Advance(cp, fontSize);
  const float group = iconBox + kGap + labelWidth;
  // Without a font the width stays 0 and the layout takes the left-edge form, since there is
  // nothing to centre by.
  const bool together = labelWidth > 0 && group <= size.x - 2 * pad;
  const float left = together ? std::floor((size.x - group) / 2) : pad;
  MakeIcon("Icon", t, UiRect::Stretch({0, 0}, {0, 1}, {left, 0}, {left + iconBox, 0}), icon,
           static_cast<int>(std::lround(fontSize * 1.05f)), ink);
  ButtonLabel(t, UiRect::Stretch({0, 0}, {1, 1}, {left + iconBox + kGap, pad * 0.5f}, {-pad, -pad * 0.5f}), label,
              fontSize, ink, together ? TextAnchor::MiddleLeft : TextAnchor::MiddleCenter);
  return b;
}

Button* MakeTile(const std::string& name, Transform* parent, const UiRect& rect, Color color, const std::string& label,
                 Icon icon, int fontSize) {
  Button* b = ui::MakeButton(name, parent, rect, color);
  Vector2 size = BuiltSize(rect, parent);
  Style(b->GetComponent<Image>(), size, std::min(kButtonRadius, static_cast<int>(size.y * 0.5f)), true);
  const Color ink = IsLight(color) ? kInk : kWhite;
  Transform* t = b->transform();
  // The caption strip takes about a third of the height but never less than one line of text. A
  // 100 by 120 tile at size 16 reserves 38.4 units, and its icon gets font size 50, limited by
  // half the width.
  const float caption = std::max(static_cast<float>(fontSize) * 1.25f, size.y * 0.32f);
  MakeIcon("Icon", t, UiRect::Stretch({0, 0}, {1, 1}, {0, caption}, {0, -3}), icon,
           static_cast<int>(std::lround(std::min(size.x * 0.5f, (size.y - caption) * 0.62f))), ink);
  ButtonLabel(t, UiRect::Stretch({0, 0}, {1, 0}, {4, 3}, {-4, caption + 1}), label, fontSize, ink,
              TextAnchor::MiddleCenter);
  return b;
}

Text* MakeTitle(const std::string& name, Transform* parent, const UiRect& rect, const std::string& text, int fontSize,
                Color color) {
  Text* t = ui::MakeText(name, parent, rect, text, fontSize, color, TextAnchor::MiddleCenter);
  t->fontStyle = FontStyle::Bold;
  t->resizeTextForBestFit = true;
  t->resizeTextMaxSize = fontSize;
  t->resizeTextMinSize = std::min(fontSize, 12);
  return t;
}

}  // namespace engine::theme
