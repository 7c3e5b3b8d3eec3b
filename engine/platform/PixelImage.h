#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// An 8-bit RGBA picture in memory: `rgba` holds width * height * 4 bytes, row by row
/// from the top row down, each pixel as r, g, b, a.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  /// True when the sizes are positive and `rgba` holds exactly width * height * 4 bytes.
  bool IsValid() const;
  std::size_t RowBytes() const { return static_cast<std::size_t>(width) * 4; }
};

/// Swaps the rows top for bottom (for pictures read back from a bottom-up framebuffer).
/// Does nothing to an invalid image.
void FlipVertically(PixelImage& image);
/// Mirrors every row left for right. Does nothing to an invalid image.
void FlipHorizontally(PixelImage& image);

}  // namespace engine
