// The colouring book's pictures as a child meets them: every white region can be hit
// with a fingertip and fills whole with one tap, nothing is left that no tap can reach,
// and the outlines hold at every size (a region count that changes with the size means a
// line let the fill through somewhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/minigames_colouring/ColouringPictures.h"
#include "engine/render/RenderSystem.h"
#include "minigames/colouring/PaintModel.h"

using namespace engine;

namespace {

const Color32 kWhite{255, 255, 255, 255};

struct Region {
  int area = 0;
  int deepest = 0;  // chamfer distance (3 a step) from the region's innermost pixel to a line
  int x = 0, y = 0;  // that pixel
};

// White regions, 4-connected as the fill spreads, each with its innermost pixel.
std::vector<Region> Regions(const std::vector<Color32>& px, int size) {
  const size_t n = px.size();
  std::vector<int> dist(n, 0);
  for (size_t i = 0; i < n; ++i) dist[i] = px[i] == kWhite ? 1 << 20 : 0;
  auto at = [&](int x, int y) -> int& { return dist[static_cast<size_t>(x) + static_cast<size_t>(size) * y]; };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int& d = at(x, y);
      if (x > 0) d = std::min(d, at(x - 1, y) + 3);
      if (y > 0) d = std::min(d, at(x, y - 1) + 3);
      if (x > 0 && y > 0) d = std::min(d, at(x - 1, y - 1) + 4);
      if (x + 1 < size && y > 0) d = std::min(d, at(x + 1, y - 1) + 4);
    }
  for (int y = size - 1; y >= 0; --y)
    for (int x = size - 1; x >= 0; --x) {
      int& d = at(x, y);
      if (x + 1 < size) d = std::min(d, at(x + 1, y) + 3);
      if (y + 1 < size) d = std::min(d, at(x, y + 1) + 3);
      if (x + 1 < size && y + 1 < size) d = std::min(d, at(x + 1, y + 1) + 4);
      if (x > 0 && y + 1 < size) d = std::min(d, at(x - 1, y + 1) + 4);
    }
  std::vector<int> label(n, -1);
  std::vector<Region> out;
  std::vector<size_t> stack;
  for (size_t start = 0; start < n; ++start) {
    if (px[start] != kWhite || label[start] >= 0) continue;
    Region r;
    const int id = static_cast<int>(out.size());
    label[start] = id;
    stack.push_back(start);
    while (!stack.empty()) {
      const size_t i = stack.back();
      stack.pop_back();
      const int x = static_cast<int>(i % size), y = static_cast<int>(i / size);
      ++r.area;
      if (dist[i] > r.deepest) r.deepest = dist[i], r.x = x, r.y = y;
      const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= size || ny[k] >= size) continue;
        const size_t j = static_cast<size_t>(nx[k]) + static_cast<size_t>(size) * ny[k];
        if (px[j] == kWhite && label[j] < 0) label[j] = id, stack.push_back(j);
      }
    }
    out.push_back(r);
  }
  return out;
}

TEST(ColouringPictures, EveryRegionTakesAFingertipAndFillsWholeWithOneTap) {
  constexpr int size = colouring::kPictureSize;
  const auto albums = colouring::MakeAlbums(size);
  ASSERT_GE(albums.size(), 4u);
  size_t pictures = 0;
  for (const auto& album : albums) pictures += album.pictures.size();
  EXPECT_GE(pictures, 24u);
  // A disc kSmallestRegion hundredths wide must fit: its radius in chamfer steps.
  const int needed = static_cast<int>(colouring::kSmallestRegion / 2 * size / 100.0f * 3);
  for (const auto& album : albums)
    for (const auto& art : album.pictures) {
      ASSERT_TRUE(art.texture && art.lines) << art.name;
      ASSERT_EQ(art.texture->width(), size);
      std::vector<Color32> px = art.texture->pixels();
      const auto regions = Regions(px, size);
      EXPECT_GE(regions.size(), 5u) << art.name << " has too little to colour";
      for (const Region& r : regions) {
        EXPECT_GE(r.deepest, needed) << art.name << ": a region too small for a fingertip near (" << r.x * 100 / size
                                     << ", " << r.y * 100 / size << "), " << r.area << " pixels";
        // One tap at its middle paints exactly the region.
        EXPECT_EQ(FloodFill::FillPixels(px, size, size, r.x, r.y, Color32{230, 57, 70, 255}, kWhite), r.area)
            << art.name;
      }
      EXPECT_EQ(std::count(px.begin(), px.end(), kWhite), 0) << art.name << ": white left that no tap reaches";
    }
}

TEST(ColouringPictures, OutlinesHoldAtEverySize) {
  const auto small = colouring::MakeAlbums(colouring::kPictureSize);
  const auto large = colouring::MakeAlbums(colouring::kPictureSize * 2);
  ASSERT_EQ(small.size(), large.size());
  for (size_t a = 0; a < small.size(); ++a)
    for (size_t i = 0; i < small[a].pictures.size(); ++i) {
      const auto& s = small[a].pictures[i];
      const auto& l = large[a].pictures[i];
      EXPECT_EQ(Regions(s.texture->pixels(), s.texture->width()).size(),
                Regions(l.texture->pixels(), l.texture->width()).size())
          << s.name << " at " << s.texture->width() << " and " << l.texture->width();
    }
}

// A contact sheet of every picture with its smooth outline over it, for looking at.
TEST(ColouringPictures, ContactSheet) {
  const int size = 256;
  const auto albums = colouring::MakeAlbums(size);
  int cols = 0;
  for (const auto& a : albums) cols = std::max(cols, static_cast<int>(a.pictures.size()));
  Texture2D sheet(cols * size, static_cast<int>(albums.size()) * size, Color32{255, 255, 255, 255});
  for (size_t a = 0; a < albums.size(); ++a)
    for (size_t i = 0; i < albums[a].pictures.size(); ++i) {
      const auto& art = albums[a].pictures[i];
      const auto fill = art.texture->pixels();
      const auto lines = art.lines->pixels();
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const size_t k = static_cast<size_t>(x) + static_cast<size_t>(size) * y;
          const float t = lines[k].a / 255.0f;
          auto mix = [&](uint8_t under, uint8_t over) { return static_cast<uint8_t>(under * (1 - t) + over * t); };
          const Color32 c{mix(fill[k].r, lines[k].r), mix(fill[k].g, lines[k].g), mix(fill[k].b, lines[k].b), 255};
          sheet.SetPixel(static_cast<int>(i) * size + x, (static_cast<int>(albums.size()) - 1 - static_cast<int>(a)) * size + y, c);
        }
    }
  std::string error;
  EXPECT_TRUE(SaveTexturePng(sheet, std::string(DINO_BINARY_DIR) + "/colouring_pictures.png", &error)) << error;
}

}  // namespace
