#include "talking/FeedbackData.h"

#include "engine/platform/JsonRecord.h"

std::string FeedbackData::ToJson() const {
  // ordered_json keeps the members in declaration order; the server reads them by name,
  // but people reading the server's log read them in this order.
  nlohmann::ordered_json j;
  j["app_id"] = app_id;
  j["user_id"] = user_id;
  j["content"] = content;
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
