/*
 * Builds ready-made ads whose textures are computed pixel by pixel, so they need no download. The
 * two makers fill the fields that the house-ad views read.
 */
#include "ads/HouseAdDefaults.h"

#include <cmath>

using engine::Color32;
using engine::Texture2D;

namespace {
// A sky-to-grass picture with a sun: readable at any size and clearly "an ad".
engine::TexturePtr Landscape(int w, int h) {
  auto tex = std::make_shared<Texture2D>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Row 0 is the bottom, so low values of v are grass. At 640 x 360 the grass takes the rows
      // below 126. As v stays under 1, the colour sums stay below 256 and fit their bytes.
      float v = static_cast<float>(y) / h;
      Color32 c = v < 0.35f ? Color32{70, static_cast<uint8_t>(150 + 60 * v), 60, 255}
                            : Color32{static_cast<uint8_t>(90 + 80 * v), static_cast<uint8_t>(160 + 60 * v), 240, 255};
      // The sun's radius depends on the height alone, so it is round in any format: at 640 x 360
      // its centre is (448, 259.2) and its radius 36.
      float dx = x - w * 0.7f, dy = y - h * 0.72f;
      if (dx * dx + dy * dy < (h * 0.1f) * (h * 0.1f)) c = Color32{255, 220, 80, 255};
      tex->SetPixel(x, y, c);
    }
  tex->Apply();
  return tex;
}

engine::TexturePtr Icon(int size) {
  auto tex = std::make_shared<Texture2D>(size, size);
  // An orange disc on white; at size 128 its radius is 53.76 around the centre (64, 64).
  float r = size * 0.42f, c = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x - c, y - c);
      tex->SetPixel(x, y, d < r ? Color32{240, 130, 40, 255} : Color32{255, 255, 255, 255});
    }
  tex->Apply();
  return tex;
}
}  // namespace

std::shared_ptr<AdData> MakeDefaultFullscreenAd(const std::string& appName, const std::string& storeLink) {
  auto ad = std::make_shared<AdData>();
  ad->app_name = appName;
  ad->title = appName;
  ad->ad_type = "fullscreen";
  ad->link_url = storeLink;
  // BuildFullscreenAd chooses its template by which picture address is set; with none it would
  // refuse this ad despite its texture.
  ad->image_url = "/default/fullscreen.png";  // marks a full picture; never fetched
  ad->iconTexture = Icon(128);
  ad->imageTexture = Landscape(640, 360);
  return ad;
}

std::shared_ptr<AdData> MakeDefaultBannerAd(const std::string& appName, const std::string& storeLink) {
  auto ad = std::make_shared<AdData>();
  ad->app_name = appName;
  ad->title = appName;
  ad->ad_type = "banner";
  ad->link_url = storeLink;
  // No picture is set, because the banner view shows just the icon and the name.
  ad->iconTexture = Icon(96);
  return ad;
}
