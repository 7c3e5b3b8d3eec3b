#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace adserver {

/// Requests per client address and minute, as token buckets: an address may send up
/// to `perMinute` at once and then one every 60 / perMinute seconds. Thread-safe.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  /// `perMinute` 0 lets everything through.
  explicit RateLimiter(int perMinute);

  /// Counts one request from `address` at `now`: zero when it may go ahead, else how
  /// long the address must wait before its next one is let through.
  Clock::duration Take(const std::string& address, Clock::time_point now = Clock::now());

  /// Addresses currently remembered (idle ones are forgotten as the table grows).
  std::size_t Tracked() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  void ForgetIdle(Clock::time_point now);

  int perMinute_;
  double capacity_;
  Clock::duration perToken_{};
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::size_t forgetAt_;
  Clock::time_point lastSweep_{};
};

}  // namespace adserver
