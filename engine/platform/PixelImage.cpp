/*
 * Checks RGBA pictures and mirrors them in place, without a second picture buffer. Both flips call
 * IsValid first, because their pointer steps rely on the sizes and the byte count agreeing.
 */
#include "engine/platform/PixelImage.h"

#include <algorithm>

namespace engine {

bool PixelImage::IsValid() const {
  // The signs are tested first: a negative int cast to size_t would become a huge number.
  return width > 0 && height > 0 &&
         rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

void FlipVertically(PixelImage& image) {
  if (!image.IsValid()) {
    return;
  }
  const std::size_t row = image.RowBytes();
  auto top = image.rgba.begin();
  auto bottom = image.rgba.end() - static_cast<std::ptrdiff_t>(row);
  // An odd height leaves the middle row alone: 5 rows give two swaps, 0 with 4 and 1 with 3.
  for (int y = 0; y < image.height / 2; ++y) {
    std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(row), bottom);
    top += static_cast<std::ptrdiff_t>(row);
    bottom -= static_cast<std::ptrdiff_t>(row);
  }
}

void FlipHorizontally(PixelImage& image) {
  if (!image.IsValid()) {
    return;
  }
  std::uint8_t* data = image.rgba.data();
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* left = data + static_cast<std::size_t>(y) * image.RowBytes();
    std::uint8_t* right = left + (static_cast<std::size_t>(image.width) - 1) * 4;
    while (left < right) {
      // Whole pixels of 4 bytes change places, so the channel order inside each one is kept.
      std::swap_ranges(left, left + 4, right);
      left += 4;
      right -= 4;
    }
  }
}

}  // namespace engine
