#pragma once
// A picture the renderer can draw: RGBA8 pixels kept on the CPU side, uploaded to the
// GPU by the renderer when `version` moves. UI images, skins, ad pictures, the
// colouring book's canvas and screenshots all go through this one type.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class FilterMode { Point, Bilinear };

// A rectangle of whole pixels: columns x .. x + width - 1, rows y .. y + height - 1.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};
enum class WrapMode { Clamp, Repeat };

class Texture2D {
 public:
  Texture2D() = default;
  Texture2D(int width, int height, Color32 fill = Color32{255, 255, 255, 255});

  int width() const { return width_; }
  int height() const { return height_; }
  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Clamp;

  // Row 0 is the bottom row, as texture coordinates count.
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 c);
  // Bilinear sample at normalized coordinates.
  Color GetPixelBilinear(float u, float v) const;
  const std::vector<Color32>& pixels() const { return pixels_; }
  // The pixels in place, for code that edits a few of a big picture without copying
  // it; call Apply or ApplyRegion afterwards.
  Color32* pixelData() { return pixels_.data(); }
  void SetPixels(std::vector<Color32> pixels);  // size must be width * height
  void Resize(int width, int height, Color32 fill = Color32{0, 0, 0, 0});
  // Marks the pixels changed so the renderer uploads them again.
  void Apply() { ApplyRegion({0, 0, width_, height_}); }
  // Marks only `region` changed (clipped to the picture): the renderer uploads just it.
  void ApplyRegion(PixelRect region);
  uint64_t version() const { return version_; }
  // The part of the picture changed after `version`, when it is still on record (the
  // last few changes are); false means the whole picture has to be taken again.
  bool ChangedSince(uint64_t version, PixelRect* region) const;

  // Kept for code that wants to mark a picture; the renderer does not use them: it keeps
  // its own table per GL context (a texture may be drawn by more than one engine, each
  // with its own context), keyed by the texture and re-uploaded when `version` moves.
  mutable uint32_t gpuHandle = 0;
  mutable uint64_t gpuVersion = 0;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color32> pixels_;
  uint64_t version_ = 1;
  struct Change {
    uint64_t version = 0;  // the version this change made
    PixelRect region;
  };
  static constexpr int kChangesKept = 8;
  Change changes_[kChangesKept];
};

using TexturePtr = std::shared_ptr<Texture2D>;

// A region of a texture, as UI images draw it (an atlas cell or the whole picture).
struct Sprite {
  TexturePtr texture;
  Rect rect;            // in pixels of the texture
  Vector2 pivot{0.5f, 0.5f};
  std::string name;
  static std::shared_ptr<Sprite> Create(TexturePtr texture);
};
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
