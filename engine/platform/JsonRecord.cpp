/*
 * Turns the JSON library's exceptions into return values: parse errors are caught, and the replace
 * handler keeps dump from throwing on invalid UTF-8.
 */
#include "engine/platform/JsonRecord.h"

namespace engine {

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    if (error) {
      *error = e.what();
    }
    return std::nullopt;
  }
}

std::string DumpJson(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine
