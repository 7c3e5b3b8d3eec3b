#pragma once
// Between textures (bottom row first, as texture coordinates count) and the platform's
// pixel buffers (top row first, as PNG files store them).
#include "engine/platform/PixelImage.h"
#include "engine/render/Texture.h"

namespace engine {

// `opaque` writes every alpha as 255: a picture meant as RGB (a screenshot) keeps no
// see-through corners.
PixelImage ToPixelImage(const Texture2D& texture, bool opaque = false);
// Null for an image that is not valid (wrong sizes or byte count).
TexturePtr ToTexture(const PixelImage& image);

}  // namespace engine
