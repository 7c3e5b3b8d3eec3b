/*
 * Checks the two in-place image flips and the validity rule they depend on. One helper paints
 * pixels with their own coordinates and another reads a pixel back, so the expected result of a
 * flip is calculated rather than stored.
 */
#include "engine/platform/PixelImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using engine::PixelImage;

namespace {

// Pixel (x, y) carries x in red and y in green, so any flip can be checked by rule.
PixelImage Coordinates(int width, int height) {
  PixelImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 9});
    }
  }
  return image;
}

std::vector<std::uint8_t> At(const PixelImage& image, int x, int y) {
  // Rows follow one another from y = 0 with four bytes per pixel: in a 3 x 2 image, pixel (1, 1)
  // starts at (1 * 3 + 1) * 4 = 16.
  const auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(ImageTest, FlipsMoveEveryPixelToItsMirrorPlace) {
  // Odd sides have a middle row or column that must stay put; even sides have none.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {4, 5}, {7, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    PixelImage vertical = Coordinates(w, h);
    engine::FlipVertically(vertical);
    PixelImage horizontal = Coordinates(w, h);
    engine::FlipHorizontally(horizontal);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::vector<std::uint8_t> v{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(h - 1 - y), 7, 9};
        const std::vector<std::uint8_t> m{static_cast<std::uint8_t>(w - 1 - x), static_cast<std::uint8_t>(y), 7, 9};
        ASSERT_EQ(At(vertical, x, y), v) << x << "," << y;
        ASSERT_EQ(At(horizontal, x, y), m) << x << "," << y;
      }
    }
  }
}

TEST(ImageTest, ValidityAndFlipsOfInvalidImages) {
  EXPECT_TRUE(Coordinates(2, 3).IsValid());
  EXPECT_FALSE(PixelImage{}.IsValid());
  PixelImage shortData = Coordinates(2, 3);
  // Leaves 23 of the 24 bytes that 2 x 3 needs. The flips must then change nothing.
  shortData.rgba.resize(shortData.rgba.size() - 1);
  EXPECT_FALSE(shortData.IsValid());
  const auto before = shortData.rgba;
  engine::FlipVertically(shortData);
  engine::FlipHorizontally(shortData);
  EXPECT_EQ(shortData.rgba, before);
}

}  // namespace
