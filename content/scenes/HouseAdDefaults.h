#pragma once
// The house ads the game ships with, shown until the server sends fresh ones: our own
// other games, with pictures drawn at start-up.
#include <memory>

#include "ads/AdData.h"

std::shared_ptr<AdData> MakeDefaultFullscreenAd();
std::shared_ptr<AdData> MakeDefaultBannerAd();
