/*
 * Builds two ready-made ads and paints their pictures pixel by pixel. Scene works out each pixel's
 * colour from its position, Icon calls it at a fixed small size, and the two Make functions put
 * the results into a fresh AdData with fixed texts. Nothing is shared between calls, so a caller
 * may change the ad it gets.
 */
#include "content/scenes/HouseAdDefaults.h"

#include <cmath>

using namespace engine;

namespace {

// Goes from a at t = 0 to b at t = 1: 200 and 100 at t = 0.25 give 175. The result is opaque
// whatever the inputs' alpha.
Color32 Mix(Color32 a, Color32 b, float t) {
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t); };
  return Color32{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

// A sky-to-grass picture with a round sun and a dinosaur silhouette standing on the hill.
TexturePtr Scene(int w, int h, Color32 sky, Color32 ground, Color32 dino) {
  auto tex = std::make_shared<Texture2D>(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // v grows from the ground up, so row 0 is the bottom of the picture.
      float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
      float hill = 0.32f + 0.06f * std::sin(u * 6.2831f);
      Color32 c = v < hill ? Mix(ground, Color32{30, 70, 30, 255}, 1 - v / hill)
                           : Mix(sky, Color32{255, 255, 255, 255}, (1 - v) * 0.5f);
      // Both offsets are in picture widths, which keeps the sun round: its radius is 0.063, about
      // 50 pixels at 800 wide.
      float sx = u - 0.8f, sy = (v - 0.78f) * h / w;
      if (sx * sx + sy * sy < 0.004f) c = Color32{255, 220, 90, 255};
      // Body, neck and head of a long-necked dinosaur, as ellipses.
      auto in = [&](float cx, float cy, float rx, float ry) {
        float dx = (u - cx) / rx, dy = (v - cy) / ry;
        return dx * dx + dy * dy < 1;
      };
      // Heights count from hill at this column, so the feet follow the slope.
      if (in(0.42f, hill + 0.12f, 0.14f, 0.09f) || in(0.53f, hill + 0.25f, 0.03f, 0.14f) ||
          in(0.56f, hill + 0.38f, 0.05f, 0.035f) || in(0.28f, hill + 0.1f, 0.1f, 0.025f) ||
          in(0.37f, hill + 0.03f, 0.025f, 0.07f) || in(0.47f, hill + 0.03f, 0.025f, 0.07f))
        c = dino;
      tex->SetPixel(x, y, c);
    }
  }
  tex->Apply();
  return tex;
}

TexturePtr Icon(Color32 back, Color32 dino) { return Scene(128, 128, back, Color32{90, 170, 80, 255}, dino); }

}  // namespace

std::shared_ptr<AdData> MakeDefaultFullscreenAd() {
  auto ad = std::make_shared<AdData>();
  ad->id = 0;  // a shipped ad: taps open the store but report no click
  ad->title = "Dino Puzzle";
  ad->app_name = "Dino Puzzle";
  ad->ad_type = "Fullscreen";
  ad->image_url = "builtin:dino-puzzle";
  ad->link_url = "market://details?id=com.dino.puzzle";
  ad->description = "Roll the ball home: draw lines, beat 60 levels.";
  ad->imageTexture = Scene(800, 480, Color32{120, 180, 240, 255}, Color32{110, 190, 90, 255}, Color32{200, 90, 40, 255});
  ad->iconTexture = Icon(Color32{250, 200, 120, 255}, Color32{200, 90, 40, 255});
  return ad;
}

std::shared_ptr<AdData> MakeDefaultBannerAd() {
  auto ad = std::make_shared<AdData>();
  ad->id = 0;
  ad->title = "Dino Colours";
  ad->app_name = "Dino Colours - colour the dinosaurs";
  ad->ad_type = "Banner";
  ad->link_url = "market://details?id=com.dino.colours";
  ad->iconTexture = Icon(Color32{160, 210, 250, 255}, Color32{60, 120, 200, 255});
  return ad;
}
