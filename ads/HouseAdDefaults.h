#pragma once
// The house ads that come with the game, shown until the server or the cache gives
// better ones: drawn pictures (no image files), an app name and a store link.
#include <memory>
#include <string>

#include "ads/AdData.h"

// `storeLink` is what a tap opens ("market://details?id=" + another app's identifier).
std::shared_ptr<AdData> MakeDefaultFullscreenAd(const std::string& appName, const std::string& storeLink);
std::shared_ptr<AdData> MakeDefaultBannerAd(const std::string& appName, const std::string& storeLink);
