#pragma once
// The once-a-day rule of the start loading screen's advertisement.
#include <string>

namespace loading {

// True when an advertisement may be offered: nothing stored yet, text that does not
// parse (counts as exactly 24 hours ago), or at least 24 hours since the stored local
// time. A stored time in the future counts as less than 24 hours.
bool AdvertisementDue(const std::string& lastLoadingAdsTime);

}  // namespace loading
