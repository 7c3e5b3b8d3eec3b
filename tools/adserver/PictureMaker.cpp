#include "tools/adserver/PictureMaker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "engine/platform/PixelImage.h"
#include "engine/platform/PngCodec.h"

namespace adserver {

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// Bright, clearly different colours, so two house ads never look alike at a glance.
constexpr std::array<Rgb, 8> kPalette = {{
    {231, 76, 60},
    {46, 204, 113},
    {52, 152, 219},
    {241, 196, 15},
    {155, 89, 182},
    {230, 126, 34},
    {26, 188, 156},
    {236, 240, 241},
}};

Rgb Mix(Rgb a, Rgb b, float t) {
  auto lerp = [t](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
  return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)};
}

class Canvas {
 public:
  Canvas(int width, int height) {
    image_.width = width;
    image_.height = height;
    image_.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  }

  void Set(int x, int y, Rgb c, std::uint8_t alpha = 255) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    std::uint8_t* p = &image_.rgba[(static_cast<std::size_t>(y) * image_.width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = alpha;
  }

  // Fills every pixel whose centre the predicate accepts.
  template <class Inside>
  void Fill(Rgb c, Inside inside) {
    for (int y = 0; y < image_.height; ++y)
      for (int x = 0; x < image_.width; ++x)
        if (inside(x + 0.5f, y + 0.5f)) Set(x, y, c);
  }

  // Our own sizes are always valid, so an encoding failure is a programming error
  // and answers an empty string, which no caller stores.
  std::string EncodePng() const {
    const auto bytes = engine::PngCodec().Encode(image_);
    if (!bytes) return {};
    return std::string(bytes->begin(), bytes->end());
  }

 private:
  engine::PixelImage image_;
};

enum class Shape { Circle, Triangle, Diamond, Star, Ring };
constexpr int kShapeCount = 5;

// Whether (x, y) lies in the shape centred on (cx, cy) with radius r.
bool InShape(Shape shape, float x, float y, float cx, float cy, float r) {
  const float dx = x - cx;
  const float dy = y - cy;
  switch (shape) {
    case Shape::Circle:
      return dx * dx + dy * dy <= r * r;
    case Shape::Ring: {
      const float d2 = dx * dx + dy * dy;
      return d2 <= r * r && d2 >= 0.45f * r * r;
    }
    case Shape::Diamond:
      return std::fabs(dx) + std::fabs(dy) <= r;
    case Shape::Triangle: {
      // Upright triangle: apex at the top, base at cy + r/2.
      if (dy > 0.5f * r || dy < -r) return false;
      const float halfWidth = (dy + r) / 1.5f * 0.866f;
      return std::fabs(dx) <= halfWidth;
    }
    case Shape::Star: {
      // Five points: the radius swings between r and 0.45 r with the angle.
      const float d = std::sqrt(dx * dx + dy * dy);
      const float angle = std::atan2(dy, dx) + 1.5707963f;
      const float sector = std::fmod(std::fabs(angle) * 5.0f / 6.2831853f, 1.0f);
      const float edge = 0.45f + 0.55f * std::fabs(1.0f - 2.0f * sector);
      return d <= r * edge;
    }
  }
  return false;
}

Rgb PaletteColour(std::uint32_t seed, std::uint32_t offset) { return kPalette[(seed + offset) % kPalette.size()]; }

}  // namespace

std::string PictureMaker::Icon(std::uint32_t seed, int size) {
  Canvas canvas(size, size);
  const Rgb tile = PaletteColour(seed, 0);
  const Rgb mark = PaletteColour(seed, 3);
  const float radius = size * 0.18f;  // of the tile's rounded corners
  canvas.Fill(tile, [&](float x, float y) {
    const float cx = std::clamp(x, radius, size - radius);
    const float cy = std::clamp(y, radius, size - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  });
  const auto shape = static_cast<Shape>(seed % kShapeCount);
  canvas.Fill(mark, [&](float x, float y) { return InShape(shape, x, y, size * 0.5f, size * 0.52f, size * 0.32f); });
  return canvas.EncodePng();
}

std::string PictureMaker::Poster(std::uint32_t seed, int width, int height) {
  Canvas canvas(width, height);
  const Rgb skyTop{70, 130, 220};
  const Rgb skyBottom{190, 225, 250};
  const Rgb hill = Mix(PaletteColour(seed, 1), Rgb{40, 120, 60}, 0.6f);
  const Rgb sun{255, 220, 90};
  for (int y = 0; y < height; ++y) {
    const Rgb row = Mix(skyTop, skyBottom, static_cast<float>(y) / static_cast<float>(height));
    for (int x = 0; x < width; ++x) canvas.Set(x, y, row);
  }
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  canvas.Fill(
      sun, [&](float x, float y) { return InShape(Shape::Circle, x, y, w * 0.8f, h * 0.15f, std::min(w, h) * 0.09f); });
  canvas.Fill(hill, [&](float x, float y) {
    return y > h * (0.72f + 0.06f * std::sin(x / w * 6.2831853f + static_cast<float>(seed)));
  });
  const auto shape = static_cast<Shape>(seed % kShapeCount);
  const Rgb mark = PaletteColour(seed, 3);
  canvas.Fill(mark,
              [&](float x, float y) { return InShape(shape, x, y, w * 0.5f, h * 0.48f, std::min(w, h) * 0.25f); });
  return canvas.EncodePng();
}

bool PictureMaker::IsAcceptablePng(const std::string& bytes, int maxSide) {
  engine::PngCodecSettings limits;
  limits.maxWidth = maxSide;
  limits.maxHeight = maxSide;
  limits.maxPixels = std::int64_t{maxSide} * maxSide;
  // The header can lie about the rest of the file: decoding it whole is the check.
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return engine::PngCodec(limits).Decode(std::span<const std::uint8_t>(data, bytes.size())).has_value();
}

}  // namespace adserver
