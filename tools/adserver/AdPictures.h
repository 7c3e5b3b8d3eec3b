#pragma once

#include <optional>
#include <string>

namespace adserver {

/// PNG files (as bytes) that go with a new ad; an empty slot is generated or left out
/// as AdStore::AddAd describes.
struct AdPictures {
  std::optional<std::string> icon;
  std::optional<std::string> image;
  std::optional<std::string> imageHalf;
};

}  // namespace adserver
