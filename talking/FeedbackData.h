#pragma once
// What the feedback form sends: the app, the device it runs on and the player's text.
#include <string>

struct FeedbackData {
  std::string app_id;
  std::string user_id;
  std::string content;

  // One compact JSON object with the members in the order above; text that is not
  // valid UTF-8 is sent with replacement characters rather than dropped.
  std::string ToJson() const;
};
