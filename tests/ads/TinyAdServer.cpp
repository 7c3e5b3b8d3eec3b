/*
 * Fills an opaque one-colour image and encodes it, returning a string that can serve as an answer
 * body.
 */
#include "tests/ads/TinyAdServer.h"

#include "engine/platform/PixelImage.h"
#include "engine/platform/PngCodec.h"

std::string PngBytes(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  engine::PixelImage img;
  img.width = w;
  img.height = h;
  // Four bytes a pixel, so 2 × 3 takes 24; the cast comes first so the product isn't computed in
  // int.
  img.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = r;
    img.rgba[i + 1] = g;
    img.rgba[i + 2] = b;
    img.rgba[i + 3] = 255;
  }
  auto bytes = engine::PngCodec().Encode(img);
  return std::string(bytes->begin(), bytes->end());
}
