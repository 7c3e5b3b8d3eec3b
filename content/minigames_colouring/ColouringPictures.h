#pragma once
// The colouring book's line art, drawn at start-up from vector shapes. Each picture is
// two textures of the same size: `texture`, the one the fill paints, has white regions
// closed by solid black outlines (no anti-aliasing, so a fill stops exactly at a line);
// `lines` is the same outline drawn smooth and a little wider, transparent elsewhere,
// laid over the painted picture so the edges look clean at any zoom.
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace colouring {

struct PictureArt {
  std::string name;
  engine::TexturePtr texture;
  engine::TexturePtr lines;
};

struct AlbumArt {
  std::string title;
  std::vector<PictureArt> pictures;
};

// The pictures are 512 pixels square in the game: sharp on a phone's picture area, and
// 24 of them with their painted copies and outlines stay near 75 MB. The art is vector,
// so any size draws the same picture (the benchmarks use 2048).
inline constexpr int kPictureSize = 512;

// The albums of the book (dinosaurs, eggs and babies, volcanoes and landscapes, sea
// creatures), each a list of pictures `size` pixels square.
std::vector<AlbumArt> MakeAlbums(int size = kPictureSize);
// The title of album k (0-based) as the album list shows it; "" past the last.
std::string AlbumTitle(size_t k);

// The smallest region a picture may have on purpose, in hundredths of the picture's
// width: a disc this wide must fit inside it, so a fingertip can hit it.
inline constexpr float kSmallestRegion = 3.0f;

}  // namespace colouring
