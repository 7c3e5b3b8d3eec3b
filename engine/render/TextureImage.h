#pragma once
// Between textures (bottom row first, as texture coordinates count) and the platform's
// pixel buffers (top row first, as PNG files store them).
#include "engine/platform/PixelImage.h"
#include "engine/render/Texture.h"

namespace engine {

PixelImage ToPixelImage(const Texture2D& texture);
// Null for an image that is not valid (wrong sizes or byte count).
TexturePtr ToTexture(const PixelImage& image);

}  // namespace engine
