#pragma once
// Small pictures the panels show: the time panel's background for each time band.
#include <vector>

#include "engine/render/Texture.h"

namespace panels {

// Morning, noon, evening, night: a sky gradient with the sun or the moon where it
// stands at that time.
std::vector<engine::SpritePtr> MakeTimeBandPictures();

}  // namespace panels
