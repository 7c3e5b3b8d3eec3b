#pragma once
// A text graphic: one font size, one colour, nine alignments, word wrap, explicit line
// breaks ("\n"), optional best fit. Layout happens in screen pixels at the size the
// text will really be drawn, so glyphs stay crisp on any canvas scale.
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold };

struct TextSettings {
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;
  bool bestFit = false;
  int bestFitMin = 10;
  int bestFitMax = 40;
};

// The laid-out text, in units of the rect it was laid out in, origin at the rect's
// bottom-left corner.
struct TextLayout {
  struct Line {
    int firstGlyph = 0, glyphCount = 0;
    float x = 0, width = 0, baseline = 0;  // left edge, visible width, baseline height
    std::u32string text;
  };
  struct GlyphQuad {
    Rect rect;
    Rect uv;
    int page = 0;
  };
  std::vector<Line> lines;
  std::vector<GlyphQuad> glyphs;
  int fontSize = 0;       // the size used (best fit may pick a smaller one)
  float width = 0;        // widest line
  float height = 0;       // all lines
  bool truncated = false; // lines were dropped because they did not fit
  bool brokeWord = false; // a word wider than the box was split between letters
};

// Lays `text` out in a box of `boxWidth` × `boxHeight` units at `pixelsPerUnit`
// (the canvas scale). With `rasterise` the glyphs are put in the atlas and quads made.
TextLayout LayoutText(Font& font, const std::string& text, const TextSettings& settings, float boxWidth,
                      float boxHeight, float pixelsPerUnit, bool rasterise);

class Text : public Graphic {
 public:
  std::string text;
  FontPtr font;  // null: the UI system's default font
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  // Layout in this text's rect at canvas scale 1 (what tests and content measure).
  TextLayout GetLayout();
  // Size the text needs without wrapping / at the rect's width.
  float preferredWidth();
  float preferredHeight();

  void Populate(const UiDrawContext& ctx, OverlayDrawList& out) override;

 private:
  Font* ResolveFont();
  TextSettings Settings() const;
  // The last drawn layout, reused while nothing that shapes it changed.
  struct CacheKey {
    std::string text;
    TextSettings settings;
    float w = 0, h = 0, scale = 0;
    const Font* font = nullptr;
    size_t pages = 0;
  };
  CacheKey cacheKey_;
  TextLayout cache_;
  bool cacheValid_ = false;
};

}  // namespace engine
