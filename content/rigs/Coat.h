#pragma once
// The dinosaurs' coats: seeded pictures that wrap around the skin. Across the picture
// runs the length of the body (it repeats); up it runs from the belly (bottom rows) to
// the ridge of the back (top rows), so the belly colour sits underneath whatever the
// pattern.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace content {

enum class CoatPattern {
  Stripes,   // wavy bands across the back and flanks
  Spots,     // round spots on the back
  Rosettes,  // rings with a lighter middle
  Bands,     // a few broad saddles
  Speckles,  // many small flecks
};

struct CoatScheme {
  engine::Color base, belly, marks;
  CoatPattern pattern = CoatPattern::Stripes;
  float scale = 1;  // how big the marks are (1: the usual)
};

// A 128 x 128 coat that repeats along the body, with scales drawn into every colour.
engine::TexturePtr PaintCoat(const CoatScheme& scheme, uint32_t seed);

}  // namespace content
