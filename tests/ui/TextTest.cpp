// Text layout with the interface's face: wrapping, explicit breaks, alignment, truncation,
// best fit, and the glyph quads a text draws.
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

namespace engine::test {
namespace {

class TextTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    font = uiSys().DefaultFont();
    ASSERT_NE(font, nullptr) << "no interface font";
  }
  float Width(const std::string& s, int size) {
    float w = 0;
    for (uint32_t cp : DecodeUtf8(s)) w += font->Advance(cp, size);
    return w;
  }
  static std::string Utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) AppendUtf8(out, static_cast<uint32_t>(c));
    return out;
  }
  Font* font = nullptr;
};

TEST_F(TextTest, WrapsAtSpacesWithinTheBoxWidth) {
  TextSettings s;
  s.fontSize = 20;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  float box = Width("talking dino", 20) + 1;
  TextLayout L = LayoutText(*font, "talking dino says hello", s, box, 100, 1, false);
  ASSERT_EQ(L.lines.size(), 2u);
  EXPECT_EQ(Utf8(L.lines[0].text), "talking dino ");
  EXPECT_EQ(Utf8(L.lines[1].text), "says hello");
  for (auto& line : L.lines) EXPECT_LE(line.width, box);
  // The trailing space does not count as width.
  EXPECT_NEAR(L.lines[0].width, Width("talking dino", 20), 1e-3f);

  // A word longer than the box breaks between characters; "\n" always breaks.
  // (One letter repeated, so four of them fill the box in any face.)
  TextLayout longWord = LayoutText(*font, "mmmmmmmmmm\nk", s, Width("mmmm", 20) + 0.5f, 100, 1, false);
  ASSERT_EQ(longWord.lines.size(), 4u);
  EXPECT_EQ(Utf8(longWord.lines[0].text), "mmmm");
  EXPECT_EQ(Utf8(longWord.lines[1].text), "mmmm");
  EXPECT_EQ(Utf8(longWord.lines[2].text), "mm");
  EXPECT_EQ(Utf8(longWord.lines[3].text), "k");

  // Overflow keeps one line whatever the width.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  TextLayout one = LayoutText(*font, "talking dino says hello", s, box, 100, 1, false);
  ASSERT_EQ(one.lines.size(), 1u);
  EXPECT_GT(one.width, box);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheBox) {
  const float W = 300, H = 120;
  const int size = 20;
  Font::Metrics m = font->GetMetrics(size);
  float lineW = Width("Coins", size);
  float block = m.ascender - m.descender;
  struct Case {
    TextAnchor anchor;
    float x;         // expected left edge of the line
    float baseline;  // expected baseline
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, H - m.ascender},
      {TextAnchor::UpperCenter, (W - lineW) / 2, H - m.ascender},
      {TextAnchor::UpperRight, W - lineW, H - m.ascender},
      {TextAnchor::MiddleLeft, 0, H / 2 + block / 2 - m.ascender},
      {TextAnchor::MiddleCenter, (W - lineW) / 2, H / 2 + block / 2 - m.ascender},
      {TextAnchor::LowerRight, W - lineW, block - m.ascender},
      {TextAnchor::LowerLeft, 0, -m.descender},
  };
  for (const Case& c : cases) {
    TextSettings s;
    s.fontSize = size;
    s.alignment = c.anchor;
    TextLayout L = LayoutText(*font, "Coins", s, W, H, 1, false);
    ASSERT_EQ(L.lines.size(), 1u);
    // Positions snap to whole pixels.
    EXPECT_NEAR(L.lines[0].x, c.x, 1.0f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(L.lines[0].baseline, c.baseline, 1.0f) << static_cast<int>(c.anchor);
  }
  // Two lines centred: each one on its own.
  TextSettings s;
  s.fontSize = size;
  s.alignment = TextAnchor::MiddleCenter;
  TextLayout two = LayoutText(*font, "Coins\nA", s, W, H, 1, false);
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_NEAR(two.lines[1].x, (W - Width("A", size)) / 2, 1.0f);
  EXPECT_NEAR(two.lines[0].baseline - two.lines[1].baseline, m.lineHeight, 1.0f);
}

TEST_F(TextTest, TruncationAndBestFit) {
  Font::Metrics m = font->GetMetrics(20);
  TextSettings s;
  s.fontSize = 20;
  // Room for two lines only.
  float H = m.lineHeight + (m.ascender - m.descender) + 1;
  TextLayout L = LayoutText(*font, "one\ntwo\nthree", s, 300, H, 1, false);
  EXPECT_EQ(L.lines.size(), 2u);
  EXPECT_TRUE(L.truncated);

  // Best fit: the largest size at which the text fits, one size more does not.
  s.bestFit = true;
  s.bestFitMin = 8;
  s.bestFitMax = 60;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  const std::string text = "Not enough coins";
  TextLayout fit = LayoutText(*font, text, s, 200, 60, 1, false);
  EXPECT_GT(fit.fontSize, 8);
  EXPECT_LT(fit.fontSize, 60);
  EXPECT_LE(Width(text, fit.fontSize), 200.5f);
  EXPECT_GT(Width(text, fit.fontSize + 1), 200);
  // Plenty of room: the maximum.
  EXPECT_EQ(LayoutText(*font, "ok", s, 500, 200, 1, false).fontSize, 60);
}

TEST_F(TextTest, DrawsOneTexturedQuadPerVisibleGlyphAtScreenResolution) {
  auto* t = ui::MakeText("DownName", root, UiRect::Centered({0, 0}, {400, 100}), "Dino Run", 20, Color::red(),
                         TextAnchor::MiddleCenter);
  OverlayDrawList list = uiSys().BuildDrawList();
  ASSERT_EQ(list.quads.size(), 7u);  // the space draws nothing
  float tallest = 0;
  for (const OverlayQuad& q : list.quads) {
    ASSERT_TRUE(q.texture);
    EXPECT_EQ(q.texture, font->pages()[0]);
    EXPECT_EQ(q.color, Color::red());
    EXPECT_TRUE(Rect(200, 190, 400, 100).Overlaps(q.rect));
    tallest = std::max(tallest, q.rect.height);
  }
  // The atlas holds coverage in alpha under white.
  const OverlayQuad& d = list.quads[0];
  Texture2D& page = *d.texture;
  int maxAlpha = 0;
  for (int y = 0; y < static_cast<int>(d.uv.height * page.height()); ++y)
    for (int x = 0; x < static_cast<int>(d.uv.width * page.width()); ++x) {
      Color32 c = page.GetPixel(static_cast<int>(d.uv.x * page.width()) + x, static_cast<int>(d.uv.y * page.height()) + y);
      EXPECT_EQ(c.r, 255);
      maxAlpha = std::max(maxAlpha, static_cast<int>(c.a));
    }
  EXPECT_GT(maxAlpha, 200);

  // On a screen twice as big the glyphs are rasterised twice as big, not stretched.
  Resize(1600, 960);
  OverlayDrawList big;
  uiSys().FillOverlay(big, 1600, 960);
  ASSERT_EQ(big.quads.size(), 7u);
  float tallestBig = 0;
  for (const OverlayQuad& q : big.quads) tallestBig = std::max(tallestBig, q.rect.height);
  EXPECT_NEAR(tallestBig / tallest, 2, 0.25f);
  EXPECT_GT(font->pages()[0]->version(), 1u);
  (void)t;
}

TEST_F(TextTest, PreferredSizeAndBadInput) {
  auto* t = ui::MakeText("Coins", root, UiRect::Centered({0, 0}, {100, 40}), "12345", 20);
  EXPECT_NEAR(t->preferredWidth(), Width("12345", 20), 1e-3f);
  // Malformed UTF-8 still lays out (replacement characters), and an absurd size is
  // clamped rather than asking for a giant bitmap.
  t->text = "ok\xFF\xC3";
  EXPECT_EQ(DecodeUtf8(t->text).size(), 4u);
  t->fontSize = 100000;
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  t->verticalOverflow = VerticalWrapMode::Overflow;
  OverlayDrawList list = uiSys().BuildDrawList();
  for (const OverlayQuad& q : list.quads) EXPECT_LE(q.rect.height, Font::kMaxPixelSize * 1.5f);
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
  EXPECT_TRUE(eng->log().Contains("cannot load", LogLevel::Error));
}

}  // namespace
}  // namespace engine::test
