/*
 * Keeps a picture's pixels in one row-by-row array, samples them, and records which parts changed.
 * Writing pixels and announcing the change are separate steps: SetPixel and SetPixels alter only
 * the array, and ApplyRegion then raises the version and stores the clipped region in a small
 * ring. Resize does both itself. ChangedSince joins the recorded regions for a caller that
 * remembers the version it last took.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

Texture2D::Texture2D(int width, int height, Color32 fill) { Resize(width, height, fill); }

Color32 Texture2D::GetPixel(int x, int y) const {
  if (width_ <= 0 || height_ <= 0) return Color32{0, 0, 0, 0};
  if (wrapMode == WrapMode::Repeat) {
    // The remainder of a negative number is negative, hence the second step: at width 4, x = -1
    // gives -1, then 3.
    x = ((x % width_) + width_) % width_;
    y = ((y % height_) + height_) % height_;
  } else {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
  }
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (width_ <= 0 || height_ <= 0) return Color{0, 0, 0, 0};
  // Pixel centres lie at half steps, so at width 4, u = 0.5 gives fx = 1.5 and mixes columns 1 and
  // 2 equally. Neighbours past the edge follow wrapMode through GetPixel.
  float fx = u * width_ - 0.5f;
  float fy = v * height_ - 0.5f;
  int x0 = static_cast<int>(std::floor(fx));
  int y0 = static_cast<int>(std::floor(fy));
  float tx = fx - x0;
  float ty = fy - y0;
  auto toColor = [](Color32 c) { return Color{c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; };
  Color c00 = toColor(GetPixel(x0, y0)), c10 = toColor(GetPixel(x0 + 1, y0));
  Color c01 = toColor(GetPixel(x0, y0 + 1)), c11 = toColor(GetPixel(x0 + 1, y0 + 1));
  Color a = c00 * (1 - tx) + c10 * tx;
  Color b = c01 * (1 - tx) + c11 * tx;
  return a * (1 - ty) + b * ty;
}

void Texture2D::SetPixels(std::vector<Color32> pixels) {
  if (pixels.size() != static_cast<size_t>(width_) * height_)
    throw std::invalid_argument("Texture2D::SetPixels: expected " + std::to_string(width_ * height_) +
                                " pixels, got " + std::to_string(pixels.size()));
  pixels_ = std::move(pixels);
}

void Texture2D::Resize(int width, int height, Color32 fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(static_cast<size_t>(width_) * height_, fill);
  ApplyRegion({0, 0, width_, height_});
}

void Texture2D::ApplyRegion(PixelRect r) {
  int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
  int x1 = std::min(width_, r.x + r.width), y1 = std::min(height_, r.y + r.height);
  ++version_;
  // An empty region still uses up a version and a slot, because ChangedSince expects an unbroken
  // run of versions.
  Change& c = changes_[version_ % kChangesKept];
  c.version = version_;
  c.region = x1 > x0 && y1 > y0 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{};
}

bool Texture2D::ChangedSince(uint64_t version, PixelRect* region) const {
  if (version >= version_) {
    *region = {};
    return true;
  }
  // At version 10 the ring holds changes 3 to 10, so a caller at version 2 can still be answered,
  // but one at version 1 cannot.
  if (version_ - version > static_cast<uint64_t>(kChangesKept)) return false;
  // The box starts inside out, so the first region sets all four sides; if every region is empty
  // it stays so and the result is empty.
  int x0 = width_, y0 = height_, x1 = 0, y1 = 0;
  for (uint64_t v = version + 1; v <= version_; ++v) {
    const Change& c = changes_[v % kChangesKept];
    if (c.version != v) return false;  // made before changes were recorded
    if (c.region.empty()) continue;
    x0 = std::min(x0, c.region.x);
    y0 = std::min(y0, c.region.y);
    x1 = std::max(x1, c.region.x + c.region.width);
    y1 = std::max(y1, c.region.y + c.region.height);
  }
  *region = x1 > x0 && y1 > y0 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{};
  return true;
}

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture) {
  auto s = std::make_shared<Sprite>();
  if (texture) {
    s->rect = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    s->name = texture->name;
  }
  // Moved last, since the size and name above are read through the same pointer.
  s->texture = std::move(texture);
  return s;
}

}  // namespace engine
