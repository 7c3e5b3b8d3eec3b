// Rect layout: canvas scaling in each scaler mode, anchors and pivots across screen
// sizes, offsets, safe area, and scripts that move the Transform directly.
#include <cmath>

#include "engine/ui/LayoutGroup.h"
#include "tests/ui/UiFixture.h"

namespace engine::test {
namespace {

using Mode = CanvasScaler::ScaleMode;
using Match = CanvasScaler::ScreenMatchMode;

// One scaler setting on one screen, with the pixels per canvas unit it should give. The name
// becomes the test's suffix, so it has to be unique in the list and made of letters and digits.
struct ScalerCase {
  const char* name;
  Mode mode;
  Match match;
  // 0 follows the width and 1 the height; values between blend the two on a log scale. Only the
  // MatchWidthOrHeight rows of ScaleWithScreenSize depend on it.
  float matchWeight;
  int w, h;
  float dpi;
  CanvasScaler::Unit unit;
  float expected;
};

// Joins the shared canvas fixture to a parameter, so the body runs once per ScalerCase on a new
// fixture object.
class CanvasScalerTest : public UiFixture, public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(CanvasScalerTest, ScaleFactorAndCanvasSizeFollowTheMode) {
  const ScalerCase& c = GetParam();
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  scaler->uiScaleMode = c.mode;
  // Set for each row, though only ConstantPixelSize should use it: MatchHeightWide still expects
  // 1, which fails if this value leaks into the other modes.
  scaler->scaleFactor = 2;
  scaler->referenceResolution = {800, 480};
  scaler->screenMatchMode = c.match;
  scaler->matchWidthOrHeight = c.matchWeight;
  scaler->physicalUnit = c.unit;
  eng->screen().dpi = c.dpi;
  // The results are read straight after this with no Layout call, so the scaler settings and the
  // density must be in place first.
  Resize(c.w, c.h);
  EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f);
  Rect r = RectTransform::Of(canvas->gameObject())->rect();
  // Canvas size times scale must give back the screen in pixels: 1280x720 at 2 means a canvas of
  // 640x360 units.
  EXPECT_NEAR(r.width * c.expected, static_cast<float>(c.w), 0.01f);
  EXPECT_NEAR(r.height * c.expected, static_cast<float>(c.h), 0.01f);
}

// Against the 800x480 reference, a 1600x480 screen has ratios 1600 / 800 = 2 and 480 / 480 = 1.
// Expand takes the smaller, so the canvas never falls below the reference size, and Shrink takes
// the larger. The physical rows divide density by units per inch: 144 / 72 points = 2, and 160 / 1
// inch = 160.
INSTANTIATE_TEST_SUITE_P(
    Modes, CanvasScalerTest,
    ::testing::Values(
        ScalerCase{"ConstantPixel", Mode::ConstantPixelSize, Match::MatchWidthOrHeight, 0, 1280, 720, 160,
                   CanvasScaler::Unit::Points, 2},
        ScalerCase{"MatchHeightWide", Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, 1600, 480, 160,
                   CanvasScaler::Unit::Points, 1},
        ScalerCase{"MatchWidthWide", Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, 1600, 480, 160,
                   CanvasScaler::Unit::Points, 2},
        // Halfway on a log scale between 1 and 2 is the square root of 2.
        ScalerCase{"MatchHalf", Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, 1600, 480, 160,
                   CanvasScaler::Unit::Points, std::sqrt(2.0f)},
        ScalerCase{"MatchHeight720", Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, 1280, 720, 160,
                   CanvasScaler::Unit::Points, 1.5f},
        ScalerCase{"Expand", Mode::ScaleWithScreenSize, Match::Expand, 0, 1600, 480, 160, CanvasScaler::Unit::Points, 1},
        ScalerCase{"Shrink", Mode::ScaleWithScreenSize, Match::Shrink, 0, 1600, 480, 160, CanvasScaler::Unit::Points, 2},
        ScalerCase{"PhysicalPoints", Mode::ConstantPhysicalSize, Match::MatchWidthOrHeight, 0, 1280, 720, 144,
                   CanvasScaler::Unit::Points, 2},
        ScalerCase{"PhysicalInches", Mode::ConstantPhysicalSize, Match::MatchWidthOrHeight, 0, 1280, 720, 160,
                   CanvasScaler::Unit::Inches, 160},
        // No density reported: the fallback (96 dpi) stands in.
        ScalerCase{"PhysicalFallback", Mode::ConstantPhysicalSize, Match::MatchWidthOrHeight, 0, 1280, 720, 0,
                   CanvasScaler::Unit::Points, 96.0f / 72.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScreenCase {
  int w, h;
};

class AnchorTest : public UiFixture, public ::testing::WithParamInterface<ScreenCase> {};

// The canvas matches the 480-unit height, so s = h / 480 and the canvas is w / s wide.
TEST_P(AnchorTest, ElementsKeepTheirPlaceAgainstTheirAnchors) {
  const auto [w, h] = GetParam();
  // The expected rectangles show that the pivot sits at the same corner as the anchor here:
  // positive offsets go inward from the bottom left, negative ones from the top right. At
  // 1280x720, s is 1.5, so the top right box starts at 1280 - 165 = 1115 and 720 - 105 = 615.
  auto* bl = ui::MakeRect("BottomLeft", root, UiRect::At({0, 0}, {10, 20}, {100, 50}));
  auto* tr = ui::MakeRect("TopRight", root, UiRect::At({1, 1}, {-10, -20}, {100, 50}));
  auto* fill = ui::MakeRect("Fill", root, UiRect::Fill(10));
  UiRect centred = UiRect::Centered({0, 0}, {100, 50});
  // With the pivot in the lower left corner, that corner lands on the screen centre instead of the
  // middle of the box.
  centred.pivot = {0, 0};
  auto* mid = ui::MakeRect("Middle", root, centred);
  auto* inner = ui::MakeRect("Inner", bl->transform(), UiRect::Fill(5));
  // Anchors are fractions of the parent, not of the screen. At 800x480 the parent is 780 wide from
  // x = 10, so this half starts at 10 + 390 = 400.
  auto* right = ui::MakeRect("RightHalf", fill->transform(), UiRect::Stretch({0.5f, 0}, {1, 1}));
  Resize(w, h);

  float s = h / 480.0f, W = static_cast<float>(w), H = static_cast<float>(h);
  ExpectRectNear(bl->ScreenRect(), {10 * s, 20 * s, 100 * s, 50 * s});
  ExpectRectNear(tr->ScreenRect(), {W - 110 * s, H - 70 * s, 100 * s, 50 * s});
  ExpectRectNear(fill->ScreenRect(), {10 * s, 10 * s, W - 20 * s, H - 20 * s});
  ExpectRectNear(mid->ScreenRect(), {W / 2, H / 2, 100 * s, 50 * s});
  ExpectRectNear(inner->ScreenRect(), {15 * s, 25 * s, 90 * s, 40 * s});
  float fillW = W - 20 * s;
  ExpectRectNear(right->ScreenRect(), {10 * s + fillW / 2, 10 * s, fillW / 2, H - 20 * s});
  // The local rect is in canvas units whatever the screen.
  EXPECT_NEAR(bl->rect().width, 100, 1e-4f);
  // Height is the side to check, as the canvas stays 480 units high on each screen while its width
  // varies.
  EXPECT_NEAR(fill->rect().height, 480 - 20, 1e-3f);
}

// The scales are 1, 2, 1.5, 1 and 5 / 3. The portrait screen leaves a canvas only 288 units wide,
// the very wide one 1600.
INSTANTIATE_TEST_SUITE_P(Screens, AnchorTest,
                         ::testing::Values(ScreenCase{800, 480}, ScreenCase{1600, 960}, ScreenCase{1280, 720},
                                           ScreenCase{1600, 480}, ScreenCase{480, 800}));

TEST_F(UiFixture, OffsetsMoveOneEdgeAndKeepTheOther) {
  // Insets of 10 left, 20 bottom, 30 right and 40 top; the right and top ones are negative because
  // offsets count from the upper right anchor.
  auto* rt = ui::MakeRect("Box", root, UiRect::Stretch({0, 0}, {1, 1}, {10, 20}, {-30, -40}));
  uiSys().Layout();
  EXPECT_EQ(rt->offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(rt->offsetMax(), (Vector2{-30, -40}));
  ExpectRectNear(rt->ScreenRect(), {10, 20, 800 - 40, 480 - 60});
  // Only the left edge moves: the right one stays at 770, so the width drops from 760 to 720.
  rt->SetOffsetMin({50, 20});
  uiSys().Layout();
  ExpectRectNear(rt->ScreenRect(), {50, 20, 800 - 80, 480 - 60});
  rt->SetOffsetMax({0, 0});
  uiSys().Layout();
  ExpectRectNear(rt->ScreenRect(), {50, 20, 750, 460});
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
  uiSys().Layout();
  // Resized about the pivot (the centre): 100 wide around x = 425.
  ExpectRectNear(rt->ScreenRect(), {375, 20, 100, 460});
}

TEST_F(UiFixture, TransformMovedByAScriptBecomesTheAnchoredPosition) {
  // A container anchored at the left middle, placed the way a layout script places it:
  // local position x = offset - canvas width / 2.
  Resize(1600, 480);
  auto* rt = ui::MakeRect("Container", root, UiRect::At({0, 0.5f}, {0, 0}, {100, 100}));
  // Centred so that the pivot and ScreenCenter coincide; with the pivot on the left edge the
  // centre would be 50 units further right.
  rt->pivot = {0.5f, 0.5f};
  uiSys().Layout();
  // Local position counts from the canvas centre and the anchor lies at -800, so -780 has to come
  // back as an anchored x of 20. The rect was laid out once before, so this is a change to a rect
  // already placed.
  rt->transform()->SetLocalPosition({20 - 1600 / 2.0f, 30, 0});
  uiSys().Layout();
  EXPECT_NEAR(rt->anchoredPosition.x, 20, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.y, 30, 1e-3f);
  EXPECT_NEAR(rt->ScreenCenter().x, 20, 1e-3f);
  EXPECT_NEAR(rt->ScreenCenter().y, 240 + 30, 1e-3f);
  // On another screen it stays 20 units from the left edge.
  Resize(1000, 480);
  EXPECT_NEAR(rt->ScreenCenter().x, 20, 1e-3f);
  EXPECT_NEAR(rt->transform()->localPosition().x, 20 - 500, 1e-3f);
  // The canvas root maps canvas units to pixels, so the world position is the screen one.
  EXPECT_NEAR(rt->transform()->position().x, 20, 1e-3f);
  EXPECT_NEAR(rt->transform()->position().y, 270, 1e-3f);
}

TEST_F(UiFixture, SafeAreaFitterCoversTheSafeArea) {
  auto* rt = ui::MakeRect("Safe", root, UiRect::Fill());
  rt->gameObject()->AddComponent<SafeAreaFitter>();
  auto* child = ui::MakeRect("Corner", rt->transform(), UiRect::At({0, 0}, {0, 0}, {10, 10}));
  Resize(1600, 960);
  // In pixels with y up: 80 are cut from each side and 60 from the top. The scale is 2, so the
  // 10-unit child measures 20 pixels and starts at the safe corner, x = 80.
  eng->screen().safeArea = Rect(80, 0, 1440, 900);
  uiSys().Layout();
  ExpectRectNear(rt->ScreenRect(), {80, 0, 1440, 900});
  ExpectRectNear(child->ScreenRect(), {80, 0, 20, 20});
}

TEST_F(UiFixture, ScaleAndRotationShapeTheScreenCorners) {
  auto* rt = ui::MakeRect("Box", root, UiRect::Centered({0, 0}, {100, 40}));
  rt->transform()->SetLocalScale({2, 2, 1});
  uiSys().Layout();
  ExpectRectNear(rt->ScreenRect(), {400 - 100, 240 - 40, 200, 80});
  rt->transform()->SetLocalScale({1, 1, 1});
  // The scale is back to 1, so the quarter turn alone swaps the 100x40 box to 40x100 about its
  // centre.
  rt->transform()->SetLocalEulerAngles({0, 0, 90});
  uiSys().Layout();
  ExpectRectNear(rt->ScreenRect(), {400 - 20, 240 - 50, 40, 100}, 0.05f);
  // Inside the turned box, outside the unturned one, and the other way round.
  EXPECT_TRUE(rt->ContainsScreenPoint({400, 240 + 45}));
  // The turned box reaches 20 pixels sideways and 50 up, so 45 to the right misses while 45 up
  // hits.
  EXPECT_FALSE(rt->ContainsScreenPoint({400 + 45, 240}));
}

TEST_F(UiFixture, GridLayoutFlowsActiveChildrenAndSizesTheContent) {
  auto* content = ui::MakeRect("Content", root, UiRect::Stretch({0, 1}, {1, 1}));
  // Hung from the top edge, so the height the grid gives the content grows downwards and the first
  // row stays put.
  content->pivot = {0.5f, 1};
  auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 40};
  grid->spacing = {10, 5};
  grid->paddingLeft = grid->paddingTop = 8;
  grid->columns = 3;
  std::vector<RectTransform*> cells;
  // Cells start as 1x1 at the centre, so the sizes and places checked below can come only from the
  // grid.
  for (int i = 0; i < 7; ++i)
    cells.push_back(ui::MakeRect("Cell" + std::to_string(i), content->transform(), UiRect::Centered({}, {1, 1})));
  uiSys().Layout();
  // Row r, column c: left = 8 + 110 c, top = 480 - 8 - 45 r.
  for (int i = 0; i < 7; ++i) {
    int r = i / 3, c = i % 3;
    // Cell 4 is row 1, column 1: left 8 + 110 = 118, bottom 480 - 8 - 45 - 40 = 387.
    ExpectRectNear(cells[static_cast<size_t>(i)]->ScreenRect(), {8 + 110.0f * c, 480 - 8 - 45.0f * r - 40, 100, 40});
  }
  // Three rows: 8 + 3 * 40 + 2 * 5.
  EXPECT_NEAR(content->rect().height, 138, 1e-3f);
  // A hidden cell leaves no gap.
  cells[1]->gameObject()->SetActive(false);
  uiSys().Layout();
  // Cell 2 moves up into the second slot, and the six cells left need only two rows.
  ExpectRectNear(cells[2]->ScreenRect(), {118, 480 - 8 - 40, 100, 40});
  EXPECT_NEAR(content->rect().height, 8 + 2 * 40 + 5, 1e-3f);
  // As many columns as fit.
  grid->columns = 0;
  // Seven columns take 8 + 7 * 100 + 6 * 10 = 768 units; an eighth would need 878.
  EXPECT_EQ(grid->ColumnsFor(800), 7);
}

TEST_F(UiFixture, InactiveBranchesAreNotLaidOut) {
  auto* panel = ui::MakePanel("ExitPanel", root, UiRect::Fill(), Color::white());
  auto* child = ui::MakeRect("Child", panel->transform(), UiRect::Fill());
  uiSys().Layout();
  EXPECT_TRUE(child->laidOut());
  panel->gameObject()->SetActive(false);
  uiSys().Layout();
  // The child's own active flag was not touched; hiding its parent is enough. Its old rectangle
  // covered the whole screen, so the point test below would still hit if it were used.
  EXPECT_FALSE(child->laidOut());
  EXPECT_FALSE(child->ContainsScreenPoint({400, 240}));
}

}  // namespace
}  // namespace engine::test
