#pragma once
// The colouring book's line art, drawn at start-up: white regions closed by solid black
// outlines (no anti-aliasing, so a fill stops exactly at a line).
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace colouring {

struct PictureArt {
  std::string name;
  engine::TexturePtr texture;
};

// The albums of the book, each a list of pictures `size` pixels square.
std::vector<std::vector<PictureArt>> MakeAlbums(int size = 256);
}  // namespace colouring
