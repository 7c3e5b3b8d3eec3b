/*
 * Turns a fixed table of titles into the four parallel lists behind the more-games panel, so entry
 * i of the links, names, icon names and pictures is the same game. The title text gives the link's
 * identifier, and the index alone decides the icon's colour and shape.
 */
#include "content/talking_panels/MoreGamesContent.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/Theme.h"

using namespace engine;

namespace panels {

namespace {

// The array's size is fixed by kMoreGamesCount: a missing title would leave a null pointer that
// MakeMoreGamesList then turns into a std::string, which is undefined.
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
  // Clamps to 0..1, then maps to 0.35..0.9. Hue 0 gives raw 2, 0, -2 and ends as 0.9, 0.35, 0.35,
  // a soft red.
  auto c = [](float v) { return 0.35f + 0.55f * std::clamp(v, 0.0f, 1.0f); };
  return {c(r), c(g), c(b), 1};
}

// An app-style tile in the entry's colour with a white icon; neighbours in a row and in
// a column differ in both.
SpritePtr MakeIcon(int index) {
  static constexpr theme::Icon kIcons[] = {
      theme::Icon::Star,  theme::Icon::Heart, theme::Icon::Music,  theme::Icon::Puzzle, theme::Icon::Brush,
      theme::Icon::Sun,   theme::Icon::Moon,  theme::Icon::Cloud,  theme::Icon::Games,  theme::Icon::Island,
      theme::Icon::Eat,   theme::Icon::Stomp, theme::Icon::Charge, theme::Icon::Camera, theme::Icon::Roar,
  };
  constexpr int kCount = static_cast<int>(std::size(kIcons));
  const Color back = Hue(std::fmod(index * 0.1372f, 1.0f));
  // For rows of five, a step right moves 7 shapes on and a step down 36, which is 6 modulo 15:
  // entries 0, 1 and 5 get shapes 0, 7 and 6.
  const theme::Icon icon = kIcons[(index * 7 + index / 5) % kCount];
  return Engine::Get().System<theme::ThemeArt>().IconPicture(96, 24, back, icon);
}

std::string Slug(const std::string& title) {
  std::string s;
  // "Dino Bakery" becomes "dinobakery". The unsigned char casts matter because isalnum and tolower
  // are undefined for negative values.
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
    SpritePtr icon = MakeIcon(i);
    icon->texture->name = list.icons.back();
    icon->name = list.icons.back();
    list.pictures.push_back(icon);
  }
  return list;
}

}  // namespace panels
