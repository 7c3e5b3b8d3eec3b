/*
 * Paints four small sky pictures pixel by pixel and wraps them as sprites. A table of bands
 * supplies colours, disc position and a star flag; one painter turns each row into a texture,
 * layering gradient, disc with halo, hills, then stars. Nothing is cached, so every call paints
 * new textures.
 */
#include "content/talking_panels/PanelPictures.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

using namespace engine;

namespace panels {

namespace {

struct Band {
  // discX and discY are fractions of the picture's width and height, while discR is in pixels: 0.5
  // and 0.8 put the centre at x 80, y 44.8.
  Color top, horizon, disc;
  float discX, discY, discR;
  bool stars;
};

Color32 Bytes(const Color& c) {
  auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {q(c.r), q(c.g), q(c.b), 255};
}

TexturePtr Draw(const Band& b) {
  constexpr int kW = 160, kH = 56;
  auto tex = std::make_shared<Texture2D>(kW, kH);
  for (int y = 0; y < kH; ++y) {
    float v = static_cast<float>(y) / (kH - 1);
    Color sky = Color::Lerp(b.horizon, b.top, std::pow(v, 0.8f));
    for (int x = 0; x < kW; ++x) {
      Color c = sky;
      float dx = x - b.discX * kW, dy = y - b.discY * kH;
      float d = std::sqrt(dx * dx + dy * dy);
      // The halo starts as an even mix of disc and sky at the rim and reaches plain sky at 2.2
      // radii.
      if (d < b.discR) c = b.disc;
      else if (d < b.discR * 2.2f) c = Color::Lerp(b.disc, c, (d - b.discR) / (b.discR * 1.2f) * 0.5f + 0.5f);
      // A low line of hills along the bottom.
      float hill = 8 + 4 * std::sin(x * 0.07f) + 3 * std::sin(x * 0.19f + 1);
      if (y < hill) c = Color::Lerp(b.horizon * 0.35f, Color{0.15f, 0.3f, 0.15f, 1}, b.stars ? 0.2f : 0.8f);
      // The remainder test scatters stars without a random generator, one per 97 neighbouring
      // pixels in a row, identically each time.
      if (b.stars && y > hill + 6 && ((x * 73 + y * 151) % 97) == 0) c = Color::white();
      tex->SetPixel(x, y, Bytes(c));
    }
  }
  tex->Apply();
  return tex;
}

}  // namespace

std::vector<SpritePtr> MakeTimeBandPictures() {
  const Band bands[4] = {
      {Color::Hex(0x4a80d0), Color::Hex(0xf2b886), Color::Hex(0xfff0c0), 0.22f, 0.35f, 7, false},  // morning
      {Color::Hex(0x2c6cd8), Color::Hex(0xbcd8f2), Color::Hex(0xfffbe8), 0.5f, 0.8f, 8, false},    // noon
      {Color::Hex(0x3a3a80), Color::Hex(0xf07a48), Color::Hex(0xffb070), 0.8f, 0.32f, 8, false},   // evening
      {Color::Hex(0x0a1030), Color::Hex(0x24306a), Color::Hex(0xe8ecff), 0.7f, 0.72f, 6, true},    // night
  };
  std::vector<SpritePtr> out;
  for (const Band& b : bands) out.push_back(Sprite::Create(Draw(b)));
  return out;
}

}  // namespace panels
