#include "content/talking_panels/MoreGamesContent.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "engine/core/Math.h"

using namespace engine;

namespace panels {

namespace {

constexpr std::array<const char*, kMoreGamesCount> kTitles{
    "Dino Bakery",        "Pebble Pals",        "Fossil Finder",      "Comet Catcher",     "Meadow Painter",
    "Volcano Hop",        "Tiny Stegosaur",     "Egg Hatchery",       "Raptor Relay",      "Cretaceous Chef",
    "Jungle Drums",       "Swamp Splash",       "Tricera Tracks",     "Pterosaur Post",    "Amber Garden",
    "Bone Builder",       "Lagoon Lullaby",     "Dino Dentist",       "Moss Maze",         "Fern Forest Farm",
    "Geyser Jump",        "Sauropod Stroll",    "Claw Crane Cove",    "Spiky Sprint",      "Starry Nest",
    "Canyon Kite",        "Dino Doodle Pad",    "Tide Pool Tales",    "Rumble Roar Band",  "Crystal Cave Quest",
    "Prehistoric Picnic", "Tail Twirl Dance",   "Sunset Safari",      "Little Ankylo",     "Dino Dream Beds",
};

Color Hue(float h) {
  // A bright, friendly palette around the colour wheel.
  float r = std::fabs(h * 6 - 3) - 1, g = 2 - std::fabs(h * 6 - 2), b = 2 - std::fabs(h * 6 - 4);
  auto c = [](float v) { return 0.35f + 0.55f * std::clamp(v, 0.0f, 1.0f); };
  return {c(r), c(g), c(b), 1};
}

Color32 Bytes(const Color& c, float a = 1) {
  auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {q(c.r), q(c.g), q(c.b), q(a)};
}

// A rounded tile in the entry's colour with a white shape: a circle, a triangle, a
// diamond, a star or a crescent, so neighbouring icons tell apart at a glance.
TexturePtr MakeIcon(int index) {
  constexpr int kSize = 64;
  auto tex = std::make_shared<Texture2D>(kSize, kSize, Color32{0, 0, 0, 0});
  const Color back = Hue(std::fmod(index * 0.1372f, 1.0f));
  const Color dark = back * 0.7f;
  const int shape = (index + index / 5) % 5;  // neighbours in a row and a column differ
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float cx = std::clamp(px, 12.0f, kSize - 12.0f), cy = std::clamp(py, 12.0f, kSize - 12.0f);
      float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - 12;
      if (d > 0.5f) continue;
      Color c = d > -2.5f ? dark : back;
      float u = (px - 32) / 18, v = (py - 32) / 18;
      bool inside = false;
      switch (shape) {
        case 0: inside = u * u + v * v < 1; break;
        case 1: inside = v > -0.8f && v < 0.9f && std::fabs(u) < (0.9f - v) * 0.6f; break;
        case 2: inside = std::fabs(u) + std::fabs(v) < 1; break;
        case 3: {
          float a = std::atan2(v, u), r = std::sqrt(u * u + v * v);
          inside = r < 0.55f + 0.4f * std::cos(5 * a);
          break;
        }
        case 4: inside = u * u + v * v < 1 && (u - 0.45f) * (u - 0.45f) + (v - 0.2f) * (v - 0.2f) > 0.55f; break;
      }
      if (inside) c = Color::white();
      tex->SetPixel(x, y, Bytes(c));
    }
  tex->Apply();
  return tex;
}

std::string Slug(const std::string& title) {
  std::string s;
  for (char ch : title)
    if (std::isalnum(static_cast<unsigned char>(ch))) s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  return s;
}

}  // namespace

MoreGamesList MakeMoreGamesList() {
  MoreGamesList list;
  for (int i = 0; i < kMoreGamesCount; ++i) {
    const std::string title = kTitles[static_cast<size_t>(i)];
    list.names.push_back(title);
    list.links.push_back("market://details?id=com.dinostudio." + Slug(title));
    list.icons.push_back("More_" + std::to_string(i + 1));
    TexturePtr icon = MakeIcon(i);
    icon->name = list.icons.back();
    list.pictures.push_back(Sprite::Create(icon));
  }
  return list;
}

}  // namespace panels
