/*
 * Copies pixels between the two layouts, turning the rows over in both directions because one
 * counts from the bottom and the other from the top. Both results are independent copies.
 */
#include "engine/render/TextureImage.h"

namespace engine {

PixelImage ToPixelImage(const Texture2D& texture, bool opaque) {
  PixelImage img;
  img.width = texture.width();
  img.height = texture.height();
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  const auto& px = texture.pixels();
  for (int y = 0; y < img.height; ++y) {
    // With height 3, output row 0 reads texture row 2, and row 2 reads row 0.
    const Color32* src = px.data() + static_cast<size_t>(img.height - 1 - y) * img.width;
    uint8_t* dst = img.rgba.data() + static_cast<size_t>(y) * img.RowBytes();
    for (int x = 0; x < img.width; ++x) {
      dst[x * 4 + 0] = src[x].r;
      dst[x * 4 + 1] = src[x].g;
      dst[x * 4 + 2] = src[x].b;
      dst[x * 4 + 3] = opaque ? 255 : src[x].a;
    }
  }
  return img;
}

TexturePtr ToTexture(const PixelImage& image) {
  // Checked before any copying, because the loops below index the bytes by width and height alone.
  if (!image.IsValid()) return nullptr;
  auto tex = std::make_shared<Texture2D>(image.width, image.height);
  std::vector<Color32> px(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.rgba.data() + static_cast<size_t>(image.height - 1 - y) * image.RowBytes();
    for (int x = 0; x < image.width; ++x)
      px[static_cast<size_t>(y) * image.width + x] = Color32{src[x * 4], src[x * 4 + 1], src[x * 4 + 2], src[x * 4 + 3]};
  }
  tex->SetPixels(std::move(px));
  // SetPixels does not move the version, so the change is announced here.
  tex->Apply();
  return tex;
}

}  // namespace engine
