#pragma once

#include <cstdint>
#include <string>

namespace adserver {

/// One feedback post from the game: the three fields it sends plus when it came in.
struct FeedbackRecord {
  std::int64_t id = 0;
  std::string appId;
  std::string userId;
  std::string content;
  std::string receivedAt;  ///< UTC, "2023-10-03T12:00:00Z"
};

}  // namespace adserver
