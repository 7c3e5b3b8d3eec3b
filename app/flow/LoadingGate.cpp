/*
 * Measures a rolling 24 hours, not a calendar day: an ad stored at 20:00 is next due at 20:00
 * tomorrow.
 */
#include "app/flow/LoadingGate.h"

#include "engine/core/Clock.h"

namespace loading {

bool AdvertisementDue(const std::string& lastLoadingAdsTime) {
  if (lastLoadingAdsTime.empty()) return true;
  constexpr int64_t kDay = 24 * 60 * 60;
  int64_t now = engine::Clock::Now().ToSeconds();
  auto parsed = engine::DateTime::Parse(lastLoadingAdsTime);
  int64_t then = parsed ? parsed->ToSeconds() : now - kDay;
  return now - then >= kDay;
}

}  // namespace loading
