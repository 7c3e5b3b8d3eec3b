#pragma once

#include <cstdint>
#include <string>

namespace adserver {

/// One house ad as the store keeps it. The first nine fields are what the game reads
/// (under the JSON names id, title, app_name, ad_type, icon_url, image_url,
/// image_half_url, link_url, description); the rest is the server's own bookkeeping.
struct AdRecord {
  std::int32_t id = 0;
  std::string title;
  std::string appName;
  std::string adType = "fullscreen";  ///< "fullscreen" or "banner"
  std::string iconUrl;                ///< server-relative, e.g. "/pictures/ad-1-icon.png"
  std::string imageUrl;
  std::string imageHalfUrl;
  std::string linkUrl;
  std::string description;
  bool forKids = false;  ///< suitable for children: the only ads a child's game is offered
  std::int64_t clicks = 0;
  std::int64_t served = 0;
};

}  // namespace adserver
