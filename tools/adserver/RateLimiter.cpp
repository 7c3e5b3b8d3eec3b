#include "tools/adserver/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace adserver {

namespace {

// The table is swept of addresses whose bucket has filled up again once it grows past
// this, so the memory a flood of new addresses takes is bounded by how fast they come.
constexpr std::size_t kSweepSize = 4096;

}  // namespace

RateLimiter::RateLimiter(int perMinute)
    : perMinute_(std::max(perMinute, 0)), capacity_(perMinute_), forgetAt_(kSweepSize) {
  if (perMinute_ > 0)
    perToken_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(60.0 / perMinute_));
}

RateLimiter::Clock::duration RateLimiter::Take(const std::string& address, Clock::time_point now) {
  if (perMinute_ == 0) return Clock::duration::zero();
  std::lock_guard lock(mutex_);
  auto found = buckets_.find(address);
  if (found == buckets_.end()) {
    // Swept when the table has grown, and once per refill time at the most otherwise.
    if (buckets_.size() >= forgetAt_ || now - lastSweep_ >= perToken_ * capacity_) ForgetIdle(now);
    found = buckets_.emplace(address, Bucket{capacity_, now}).first;
  }
  Bucket& bucket = found->second;
  const double earned = std::chrono::duration<double>(now - bucket.updated) / std::chrono::duration<double>(perToken_);
  bucket.tokens = std::min(capacity_, bucket.tokens + std::max(earned, 0.0));
  bucket.updated = std::max(bucket.updated, now);
  if (bucket.tokens >= 1.0) {
    bucket.tokens -= 1.0;
    return Clock::duration::zero();
  }
  return std::chrono::duration_cast<Clock::duration>(perToken_ * (1.0 - bucket.tokens));
}

std::size_t RateLimiter::Tracked() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

void RateLimiter::ForgetIdle(Clock::time_point now) {
  const auto full = perToken_ * capacity_;
  std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.updated >= full; });
  lastSweep_ = now;
  // Still crowded: every entry is busy, so wait for twice as many before sweeping again.
  forgetAt_ = std::max(kSweepSize, buckets_.size() * 2);
}

}  // namespace adserver
