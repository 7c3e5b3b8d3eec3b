// The span fill on pixel arrays: exactly one closed region, stopping at outlines, with
// odd region shapes that a span queue gets wrong when it skips a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "minigames/colouring/PaintModel.h"

using namespace engine;

namespace {

// Checks the span fill by comparing its result with known answers: small drawn pictures with a
// hand-written outcome, then random ones against a simple stack search. Both overloads of the fill
// are run, one on a vector and one on a raw pointer that also reports the changed rectangle.
// Pixels are stored bottom row first at x + w * y, while the drawings are read top row first, so
// Grid flips them on the way in and out. A last test covers the text form of saved positions and
// colours.
const Color32 W{255, 255, 255, 255};
const Color32 K{0, 0, 0, 255};
const Color32 R{230, 57, 70, 255};

// Rows are given top row first (as drawn); '#' is outline, '.' white.
struct Grid {
  int w = 0, h = 0;
  std::vector<Color32> px;
  // The width comes from the first row, so the list must not be empty and no later row may be
  // shorter. Row y = 0 is taken from the last string.
  explicit Grid(const std::vector<std::string>& rows) : w(static_cast<int>(rows[0].size())), h(static_cast<int>(rows.size())) {
    px.resize(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(x + w * y)] = rows[static_cast<size_t>(h - 1 - y)][static_cast<size_t>(x)] == '#' ? K : W;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (int y = h - 1; y >= 0; --y) {
      std::string row;
      for (int x = 0; x < w; ++x) {
        Color32 c = px[static_cast<size_t>(x + w * y)];
        // Whatever is neither K nor W prints as 'r', so the count of exact R pixels in the test is
        // a check of its own.
        row += c == K ? '#' : (c == W ? '.' : 'r');
      }
      out.push_back(row);
    }
    return out;
  }
};

// The pictures are drawn from the top but the seed counts from the bottom. In the U case the seed
// 1,4 in a picture six rows high lands in string 6 - 1 - 4 = 1, the top of the left arm.
struct Case {
  const char* what;
  std::vector<std::string> before;
  int sx, sy;  // from the bottom-left
  std::vector<std::string> after;
};

TEST(FloodFillPixels, FillsExactlyTheClosedRegionUnderTheSeed) {
  const std::vector<Case> cases{
      {"a box inside a frame: only its inside",
       {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"},
       3, 3,
       {"#######", "#.....#", "#.###.#", "#.#r#.#", "#.###.#", "#.....#", "#######"}},
      {"the ring around the box, not the box",
       {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"},
       1, 1,
       {"#######", "#rrrrr#", "#r###r#", "#r#.#r#", "#r###r#", "#rrrrr#", "#######"}},
      {"a U reached from one arm fills both arms and the bottom",
       {"#########", "#.##.##.#", "#.##.##.#", "#.##.##.#", "#.......#", "#########"},
       1, 4,
       {"#########", "#r##r##r#", "#r##r##r#", "#r##r##r#", "#rrrrrrr#", "#########"}},
      {"a diagonal line closes a region: fills do not leak through corners",
       {"#....", ".#...", "..#..", "...#.", "....#"},
       0, 0,
       {"#....", "r#...", "rr#..", "rrr#.", "rrrr#"}},
      {"a comb seeded at the top: every tooth below gets its own queued run",
       {".........", ".#.#.#.#.", ".#.#.#.#.", "#########"},
       4, 3,
       {"rrrrrrrrr", "r#r#r#r#r", "r#r#r#r#r", "#########"}},
      {"the seed on an outline with white as the old colour paints nothing",
       {"###", "#.#", "###"}, 0, 0, {"###", "#.#", "###"}},
  };
  for (const Case& c : cases) {
    Grid g(c.before);
    int painted = FloodFill::FillPixels(g.px, g.w, g.h, c.sx, c.sy, R, W);
    EXPECT_EQ(g.Rows(), c.after) << c.what;
    int reds = 0;
    for (auto& p : g.px) reds += p == R;
    EXPECT_EQ(painted, reds) << c.what;
    // The rectangle reported changed is exactly the painted pixels' bounding box,
    // since only it goes up to the GPU.
    Grid again(c.before);
    // Needs a fresh grid, as the first fill already turned the region red. When nothing is
    // painted, this must still equal a default PixelRect, because box keeps its default too.
    PixelRect changed;
    FloodFill::FillPixels(again.px.data(), again.w, again.h, c.sx, c.sy, R, W, &changed);
    PixelRect box;
    int x0 = again.w, y0 = again.h, x1 = -1, y1 = -1;
    for (int y = 0; y < again.h; ++y)
      for (int x = 0; x < again.w; ++x)
        if (again.px[static_cast<size_t>(x + again.w * y)] == R)
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // The + 1 turns inclusive corners into a size: the U spans x 1 to 7 and y 1 to 4, giving {1,
    // 1, 7, 4}. x1 stays -1 when no pixel is red.
    if (x1 >= 0) box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    EXPECT_EQ(changed, box) << c.what;
  }
}

TEST(FloodFillPixels, SeedsOutsideThePictureOrSameColourChangeNothing) {
  Grid g({"...", "...", "..."});
  auto before = g.px;
  EXPECT_EQ(FloodFill::FillPixels(g.px, g.w, g.h, -1, 0, R, W), 0);
  // Rows run from 0 to 2, so 3 is the first one past the top.
  EXPECT_EQ(FloodFill::FillPixels(g.px, g.w, g.h, 0, 3, R, W), 0);
  // White painted over white would still match the old colour, so the expected count is 0 and not
  // the nine white pixels.
  EXPECT_EQ(FloodFill::FillPixels(g.px, g.w, g.h, 1, 1, W, W), 0);
  EXPECT_EQ(g.px, before);
}

TEST(FloodFillPixels, ABigOpenPictureFillsWhole) {
  std::vector<Color32> px(256u * 256u, W);
  // Only the count is checked here: 65536, one more than 16 bits can hold.
  EXPECT_EQ(FloodFill::FillPixels(px, 256, 256, 100, 200, R, W), 256 * 256);
}

// Random blobs: the fill must paint exactly what a plain pixel-by-pixel search of the
// seed's four-connected region reaches, whatever the shapes (spirals, holes, spans that
// reach past the run they came from on both sides, regions touching every edge).
TEST(FloodFillPixels, MatchesAPixelByPixelSearchOnRandomPictures) {
  uint32_t seed = 12345;
  // Unsigned arithmetic wraps, so the sequence, and with it each round's picture, is the same on
  // every run.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 60; ++round) {
    // Sizes go from 1x1 to 70x40, which lets in pictures a single pixel wide or high.
    const int w = 1 + static_cast<int>(next() % 70), h = 1 + static_cast<int>(next() % 40);
    // From 0 to 59: at 0 no draw is below it and the picture is all white.
    const int ink = static_cast<int>(next() % 60);  // percent of outline pixels
    std::vector<Color32> px(static_cast<size_t>(w * h));
    for (auto& p : px) p = static_cast<int>(next() % 100) < ink ? K : W;
    const int sx = static_cast<int>(next() % static_cast<uint32_t>(w)), sy = static_cast<int>(next() % static_cast<uint32_t>(h));
    std::vector<Color32> want = px;
    int wantPainted = 0;
    // A seed that falls on an outline leaves want untouched and the count at 0, which the fill
    // must match.
    if (want[static_cast<size_t>(sx + w * sy)] == W) {
      std::vector<std::pair<int, int>> todo{{sx, sy}};
      // Pixels are coloured when pushed, not when popped. Otherwise two neighbours could both
      // queue the same pixel and wantPainted would count it twice.
      want[static_cast<size_t>(sx + w * sy)] = R;
      while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        ++wantPainted;
        const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
          if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
          Color32& c = want[static_cast<size_t>(nx[k] + w * ny[k])];
          if (c == W) c = R, todo.emplace_back(nx[k], ny[k]);
        }
      }
    }
    int painted = FloodFill::FillPixels(px, w, h, sx, sy, R, W);
    EXPECT_EQ(painted, wantPainted) << "round " << round;
    // Compared as a bool, so a failure prints the round, size and seed instead of up to 2800
    // pixels.
    EXPECT_TRUE(px == want) << "round " << round << ": " << w << "x" << h << " seed " << sx << "," << sy;
  }
}

TEST(HistoryText, PositionsAndColoursRoundTripAndDamageIsRefused) {
  EXPECT_EQ(DataManager::FormatPosition({12.5f, 30.25f}), "12.5,30.25");
  EXPECT_EQ(DataManager::FormatPosition({3, 4}), "3.0,4.0");
  EXPECT_EQ(DataManager::FormatColor({230, 57, 70, 255}), "230,57,70,255");
  Vector2 p;
  // The comparisons below are exact, so the text has to carry enough digits to give back the same
  // float.
  ASSERT_TRUE(DataManager::ParsePosition(DataManager::FormatPosition({101.37f, 0.1f}), &p));
  EXPECT_EQ(p.x, 101.37f);
  EXPECT_EQ(p.y, 0.1f);
  Color32 c;
  ASSERT_TRUE(DataManager::ParseColor("1,2,3,4", &c));
  EXPECT_EQ(c, (Color32{1, 2, 3, 4}));
  // Wrong counts, an empty field, letters, and values just outside 0 to 255 on either side.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,3,256", "a,b,c,d", "1,,3,4", "-1,2,3,4"})
    EXPECT_FALSE(DataManager::ParseColor(bad, &c)) << bad;
  // Far outside any picture: a damaged save, never a pixel index.
  for (const char* bad : {"", "1", "1,", "x,2", "1,2,3", "nan,1", "1e30,5", "5,1e30", "-2,5", "inf,1", "70000,1"})
    EXPECT_FALSE(DataManager::ParsePosition(bad, &p)) << bad;
}

}  // namespace
