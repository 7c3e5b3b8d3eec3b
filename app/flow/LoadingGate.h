#pragma once
// The once-a-day rule of the start loading screen's advertisement, and the wait for a
// full-screen advertisement that may never close.
#include <string>

#include "engine/core/Coroutine.h"

namespace loading {

// True when an advertisement may be offered: nothing stored yet, text that does not
// parse (counts as exactly 24 hours ago), or at least 24 hours since the stored local
// time. A stored time in the future counts as less than 24 hours.
bool AdvertisementDue(const std::string& lastLoadingAdsTime);

// Waits until no full-screen advertisement page is up any more (a few frames when none
// ever came up), plus the frame on which the closed events are raised.
engine::Coroutine WaitForFullscreenAdToEnd();

}  // namespace loading
