/*
 * Paints a coat pixel by pixel from a colour scheme and a seed. One Noise stream feeds the scale
 * cells, then the discs, then the stripe phase, so adding or moving a draw changes the picture for
 * a given seed. Each pixel starts as a blend of belly and base, takes the pattern's mark, darkens
 * towards the ridge and is multiplied by the scales' brightness.
 */
#include "content/rigs/Coat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content {

using engine::Color;

namespace {

constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;

// A linear congruential generator that relies on 32-bit wraparound. Dropping the low eight bits,
// the least random ones, leaves 24, which a float holds exactly, so the result is at least 0 and
// below 1.
struct Noise {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Across the picture the coat repeats, so distances wrap round.
float WrapDx(float a, float b) {
  float d = std::fabs(a - b);
  // Points at 2 and 126 are 4 apart, not 124. Jittered cell centres can lie just past kSize, which
  // may turn this slightly negative; the callers square it, so the sign is harmless.
  return std::min(d, kSize - d);
}

// Scales: a staggered grid of cells with darker seams between them, each cell a
// little lighter or darker than its neighbours. Returns the brightness to multiply by.
class Scales {
 public:
  explicit Scales(Noise& n) {
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kCols; ++i) {
        // Odd rows shift by half a cell. The jitter keeps a centre within the middle half of its
        // cell, so the first one lands between 2 and 6.
        float x = (i + (j % 2) * 0.5f + 0.25f + 0.5f * n.Next()) * kCell;
        float y = (j + 0.25f + 0.5f * n.Next()) * kCellY;
        cells_.push_back({x, y, 0.95f + 0.1f * n.Next()});
      }
  }
  float At(float x, float y) const {
    int ci = static_cast<int>(x / kCell), cj = static_cast<int>(y / kCellY);
    float f1 = 1e9f, f2 = 1e9f, tone = 1;
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        int j = cj + dj;
        if (j < 0 || j >= kRows) continue;
        // Columns wrap while rows do not; adding kCols first turns column -1 into 15, since %
        // keeps the minus sign.
        int i = ((ci + di) % kCols + kCols) % kCols;
        const Cell& c = cells_[static_cast<size_t>(j * kCols + i)];
        float dx = WrapDx(x, c.x), dy = y - c.y;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < f1) {
          f2 = f1;
          f1 = d;
          tone = c.tone;
        } else if (d < f2) {
          f2 = d;
        }
      }
    // The two nearest centres are equally far on a seam, so the difference is 0 there and
    // brightness falls to 0.8 of the tone; from 2.2 pixels on it is the full tone.
    float seam = Smooth(0.0f, 2.2f, f2 - f1);
    return tone * (0.8f + 0.2f * seam);
  }

 private:
  static constexpr float kCell = 8, kCellY = 6.4f;
  static constexpr int kCols = static_cast<int>(kSize / kCell), kRows = static_cast<int>(kSize / kCellY) + 1;
  struct Cell {
    float x, y, tone;
  };
  std::vector<Cell> cells_;
};

engine::Color32 Bytes(const Color& c) {
  auto b = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), 255};
}

}  // namespace

engine::TexturePtr PaintCoat(const CoatScheme& s, uint32_t seed) {
  Noise noise{seed * 2654435761u + 12345u};
  Scales scales(noise);
  struct Disc {
    float x, y, r;
  };
  std::vector<Disc> discs;
  const int count = s.pattern == CoatPattern::Speckles ? 170 : (s.pattern == CoatPattern::Rosettes ? 18 : 24);
  for (int i = 0; i < count; ++i) {
    float r = s.pattern == CoatPattern::Speckles ? 0.9f + 1.2f * noise.Next() : 3.5f + 4.5f * noise.Next();
    float lowest = s.pattern == CoatPattern::Speckles ? 0.3f : 0.46f;
    // Braces evaluate left to right, so x is drawn before y on every compiler.
    discs.push_back({noise.Next() * kSize, (lowest + (0.97f - lowest) * noise.Next()) * kSize, r * s.scale});
  }
  // Rounded to a whole number so the waves meet where the picture repeats: scale 1 gives 7
  // stripes, 1.4 gives 5.
  const float stripes = std::round(7.0f / std::max(s.scale, 0.3f));
  const float phase = noise.Next() * 2 * kPi;
  auto tex = std::make_shared<engine::Texture2D>(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    const float v = (y + 0.5f) / kSize;
    for (int x = 0; x < kSize; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      // Belly underneath, shading up into the coat's colour.
      Color c = Color::Lerp(s.belly, s.base, Smooth(0.14f, 0.42f, v));
      float mark = 0;
      switch (s.pattern) {
        case CoatPattern::Stripes: {
          float wave = std::sin(2 * kPi * fx / kSize * stripes + 1.3f * std::sin(fy * 0.11f) + phase);
          // Wide on the back, thinning down the flanks.
          float width = 0.25f + 0.5f * Smooth(0.45f, 0.9f, v);
          // A larger width lowers the threshold the wave must pass: 0.75 on the back marks from
          // 0.25 up, 0.25 on the flanks only from 0.75.
          mark = Smooth(1 - width, 1 - width + 0.15f, wave) * Smooth(0.4f, 0.5f, v);
          break;
        }
        case CoatPattern::Bands: {
          float wave = std::sin(2 * kPi * fx / kSize * 3 + 0.6f * std::sin(fy * 0.07f) + phase);
          mark = Smooth(0.15f, 0.35f, wave) * Smooth(0.33f, 0.45f, v);
          break;
        }
        case CoatPattern::Spots:
        case CoatPattern::Speckles:
        case CoatPattern::Rosettes: {
          for (const Disc& d : discs) {
            float dx = WrapDx(fx, d.x), dy = fy - d.y;
            float dist = std::sqrt(dx * dx + dy * dy);
            float m = 1 - Smooth(d.r - 0.8f, d.r + 0.8f, dist);
            // Hollows the disc into a ring: with r = 6 the mark is gone within 1.9 pixels of the
            // centre and full from 3.5.
            if (s.pattern == CoatPattern::Rosettes) m *= Smooth(d.r * 0.45f - 0.8f, d.r * 0.45f + 0.8f, dist);
            // The strongest mark wins, so overlapping discs do not add up past 1.
            mark = std::max(mark, m);
          }
          break;
        }
      }
      c = Color::Lerp(c, s.marks, mark);
      // A darker ridge along the spine.
      c = c * (1 - 0.14f * Smooth(0.88f, 0.97f, v));
      c = c * scales.At(fx, fy);
      c.a = 1;
      tex->SetPixel(x, y, Bytes(c));
    }
  }
  // Along the body the coat repeats; up and down it ends at the belly and the ridge.
  tex->wrapMode = engine::WrapMode::Repeat;
  tex->Apply();
  return tex;
}

}  // namespace content
