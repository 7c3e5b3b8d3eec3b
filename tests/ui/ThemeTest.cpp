// The interface theme: its font chain draws letters, symbols and icons and carries on
// without a missing face; its panels and buttons are rounded, shadowed only in the
// picture (touches keep the control's own rect), and their labels stay inside them.
#include "engine/ui/Theme.h"

#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

namespace engine::test {
namespace {

class ThemeTest : public UiFixture {};

TEST_F(ThemeTest, TheFontChainDrawsLettersSymbolsAndIcons) {
  FontPtr font = theme::LoadInterfaceFont(false);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->faceCount(), 3u) << "rounded face, DejaVu and icons expected (scripts/setup.sh installs them)";
  // A letter from the rounded face, a star only DejaVu has, an icon only the icon face has.
  for (uint32_t cp : {uint32_t{'A'}, uint32_t{0x2605}, static_cast<uint32_t>(theme::Icon::Lock)}) {
    EXPECT_TRUE(font->HasGlyph(cp)) << std::hex << cp;
    const Font::Glyph& g = font->GetGlyph(cp, 32);
    EXPECT_GE(g.page, 0) << std::hex << cp;
    EXPECT_GT(g.box.width, 4) << std::hex << cp;
  }
  // The metrics stay the rounded face's whatever face drew a glyph.
  FontPtr rounded = Font::Load(theme::kTextFacePath);
  ASSERT_NE(rounded, nullptr);
  EXPECT_FLOAT_EQ(font->GetMetrics(30).lineHeight, rounded->GetMetrics(30).lineHeight);
  EXPECT_FALSE(rounded->HasGlyph(static_cast<uint32_t>(theme::Icon::Lock)));
  // Every icon is the icon face's own drawing, even where the rounded face puts some
  // other glyph at that private-use code point.
  FontPtr icons = Font::Load(theme::kIconFacePath);
  ASSERT_NE(icons, nullptr);
  for (theme::Icon icon : {theme::Icon::Music, theme::Icon::Lock, theme::Icon::Play, theme::Icon::Star,
                           theme::Icon::Close, theme::Icon::Brush, theme::Icon::Sleep}) {
    const auto cp = static_cast<uint32_t>(icon);
    const Font::Glyph& mine = font->GetGlyph(cp, 40);
    const Font::Glyph& theirs = icons->GetGlyph(cp, 40);
    EXPECT_EQ(mine.advance, theirs.advance) << std::hex << cp;
    ExpectRectNear(mine.box, theirs.box);
  }
}

TEST_F(ThemeTest, AMissingFaceIsLoggedAndTheGameKeepsItsText) {
  struct Case {
    const char* what;
    theme::FontFaces faces;
    const char* logLine;
    bool icons;
  };
  theme::FontFaces noRounded, noIcons, nothing;
  noRounded.text = "/nonexistent/Rounded.ttf";
  noIcons.icons = "/nonexistent/Icons.ttf";
  nothing.text = nothing.plain = nothing.icons = "/nonexistent/x.ttf";
  const Case cases[] = {
      {"no rounded face", noRounded, "texts use DejaVu", true},
      {"no icon face", noIcons, "buttons show no icons", false},
  };
  for (const Case& c : cases) {
    eng->log().Clear();
    FontPtr font = theme::LoadInterfaceFont(false, c.faces);
    ASSERT_NE(font, nullptr) << c.what;
    EXPECT_TRUE(eng->log().Contains(c.logLine, LogLevel::Warning)) << c.what;
    EXPECT_TRUE(font->HasGlyph('a')) << c.what;
    EXPECT_GT(font->Advance('a', 20), 0) << c.what;
    EXPECT_EQ(font->HasGlyph(static_cast<uint32_t>(theme::Icon::Lock)), c.icons) << c.what;
  }
  eng->log().Clear();
  EXPECT_EQ(theme::LoadInterfaceFont(false, nothing), nullptr);
  EXPECT_TRUE(eng->log().Contains("no interface face", LogLevel::Error));
}

TEST_F(ThemeTest, APanelsShadowDrawsUnderItButTakesNoTouches) {
  Button* behind = ui::MakeButton("Behind", root, UiRect::Centered({0, -110}, {200, 40}), Color::white());
  Image* panel = theme::MakePanel("Card", root, UiRect::Centered({0, 0}, {300, 200}));
  OverlayDrawList list = uiSys().BuildDrawList();
  // The button, then the card's shadow, then the card.
  ASSERT_EQ(list.quads.size(), 3u);
  const Rect card{250, 140, 300, 200};
  ExpectRectNear(list.quads[2].rect, card);
  EXPECT_EQ(list.quads[2].texture, panel->sprite->texture);
  const Rect& shadow = list.quads[1].rect;
  EXPECT_EQ(list.quads[1].texture, panel->shadow->texture);
  EXPECT_LT(shadow.x, card.x);
  EXPECT_GT(shadow.x + shadow.width, card.x + card.width);
  EXPECT_LT(shadow.y, card.y);  // falls a little down
  EXPECT_LT(list.quads[1].color.a, 1);
  // The shadow spreads over the button's top edge, and the button still takes the tap.
  ASSERT_GT(card.y - (shadow.y), 130 - 120);
  int clicks = 0;
  behind->onClick.Add([&] { ++clicks; });
  Tap({400, 134});
  EXPECT_EQ(clicks, 1);
  // The picture is opaque in the middle and clear at the corners.
  auto tex = panel->sprite->texture;
  EXPECT_EQ(tex->GetPixel(tex->width() / 2, tex->height() / 2).a, 255);
  EXPECT_EQ(tex->GetPixel(0, 0).a, 0);
}

TEST_F(ThemeTest, ButtonLabelsReadOnTheirColourAndStayInside) {
  struct Case {
    Color color;
    const char* label;
    theme::Icon icon;
    Color ink;
    float width;
  };
  const Case cases[] = {
      {theme::kBlue, "Play", theme::Icon::Play, theme::kWhite, 110},
      {theme::kGold, "Rate", theme::Icon::Star, theme::kInk, 92},
      {theme::kCard, "A very long label indeed", theme::Icon::None, theme::kInk, 110},
      {theme::kRed, "Leave the game now", theme::Icon::Exit, theme::kWhite, 130},
      {theme::kCard, "Music", theme::Icon::Music, theme::kInk, 96},
  };
  for (const Case& c : cases) {
    Button* b = theme::MakeButton("Button", root, UiRect::Centered({0, 0}, {c.width, 52}), c.color, c.label, 20, c.icon);
    uiSys().Layout();
    Text* label = b->transform()->Find("Text")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(label->text, c.label);
    EXPECT_EQ(label->color, c.ink) << c.label;
    TextLayout layout = label->GetLayout();
    EXPECT_FALSE(layout.truncated) << c.label;
    // Smaller rather than split inside a word.
    EXPECT_FALSE(layout.brokeWord) << c.label;
    Rect box = RectTransform::Of(b->gameObject())->ScreenRect();
    EXPECT_LE(layout.width, box.width) << c.label;
    Transform* icon = b->transform()->Find("Icon");
    EXPECT_EQ(icon != nullptr, c.icon != theme::Icon::None) << c.label;
    if (icon) {
      // The icon sits left of the label and neither takes touches from the button.
      Rect ir = RectTransform::Of(icon->gameObject())->ScreenRect();
      Rect lr = RectTransform::Of(label->gameObject())->ScreenRect();
      EXPECT_LE(ir.x + ir.width, lr.x + 0.5f) << c.label;
      EXPECT_GE(ir.x, box.x) << c.label;
      EXPECT_FALSE(icon->gameObject()->GetComponent<Text>()->raycastTarget);
    }
    EXPECT_FALSE(label->raycastTarget);
    b->gameObject()->SetActive(false);
  }
}

TEST_F(ThemeTest, IconPicturesShowTheirIconAndAStrikeWhenOff) {
  auto& art = eng->System<theme::ThemeArt>();
  const Color fill = theme::kBlue;
  struct Case {
    int radius;
    bool crossed;
  };
  for (const Case& c : {Case{48, false}, Case{48, true}, Case{20, false}}) {
    auto tex = art.IconPicture(96, c.radius, fill, theme::Icon::Music, theme::kWhite, c.crossed)->texture;
    ASSERT_EQ(tex->width(), 96);
    int white = 0, red = 0, clearCorners = 0;
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        Color32 p = tex->GetPixel(x, y);
        if (p.a > 200 && p.r > 235 && p.g > 235 && p.b > 235) ++white;
        if (p.a > 200 && p.r > 180 && p.g < 120 && p.b < 120) ++red;
      }
    for (auto [x, y] : {std::pair{0, 0}, std::pair{95, 0}, std::pair{0, 95}, std::pair{95, 95}})
      if (tex->GetPixel(x, y).a == 0) ++clearCorners;
    // The note is drawn white on the disc or tile; a switched-off one is struck through.
    EXPECT_GT(white, 300) << c.radius << (c.crossed ? " crossed" : "");
    EXPECT_EQ(red > 100, c.crossed) << c.radius;
    EXPECT_EQ(clearCorners, 4) << c.radius;
    // The middle of the edge is the fill colour (shaded), not clear.
    Color32 edge = tex->GetPixel(48, 4);
    EXPECT_GT(edge.a, 200);
    EXPECT_NEAR(edge.b / 255.0f, fill.b, 0.15f);
  }
}

}  // namespace
}  // namespace engine::test
