#pragma once
// The studio's other apps for the more-games list: 35 titles, their store links and
// icon names, and an icon picture for each drawn from simple shapes.
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace panels {

struct MoreGamesList {
  std::vector<std::string> links;  // "market://details?id=" + identifier
  std::vector<std::string> names;
  std::vector<std::string> icons;  // "More_" + number
  std::vector<engine::SpritePtr> pictures;
};

inline constexpr int kMoreGamesCount = 35;
MoreGamesList MakeMoreGamesList();

}  // namespace panels
