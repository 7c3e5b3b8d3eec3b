#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class WebMethod { Get, Post };

/// Everything that describes one request before it is sent. A plain value: copy it
/// freely, WebRequestManager::Send takes its own copy.
struct WebRequestSettings {
  WebMethod method = WebMethod::Get;
  /// Absolute http:// or https:// address; other schemes fail as ConnectionError.
  std::string url;
  /// Request headers in the order given ("Content-Type", "application/json").
  std::vector<std::pair<std::string, std::string>> headers;
  /// Body of a POST, sent byte for byte (an empty body is sent as Content-Length 0).
  std::string body;
  /// Whole-transfer time limit in seconds, connecting included; unset takes the
  /// manager's default.
  std::optional<double> timeoutSeconds;
  /// Largest response (headers and decoded body) accepted, in bytes; unset takes the
  /// manager's default. A larger answer ends as DataError and its bytes are dropped.
  std::optional<std::size_t> maxResponseBytes;
  /// Optional check of a successful body, run on the thread that calls Poll once the
  /// transfer is complete (for example decoding a picture). Returning false, or
  /// throwing, ends the request as DataError with `error` (or the exception's text)
  /// as its error text. Not called for failed transfers or HTTP errors.
  std::function<bool(std::span<const std::uint8_t> body, std::string& error)> bodyHandler;
};

}  // namespace engine
