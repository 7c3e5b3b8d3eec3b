/*
 * Implements the parts of a web request that are more than plain getters: naming results, viewing
 * the body as bytes, finding a response header and recording the outcome. The returned views point
 * into the request's own storage, so they must not outlive it.
 */
#include "engine/platform/web/WebRequest.h"

#include <algorithm>
#include <cctype>

namespace engine {

std::string_view ToString(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress:
      return "InProgress";
    case WebRequestResult::Success:
      return "Success";
    case WebRequestResult::ConnectionError:
      return "ConnectionError";
    case WebRequestResult::ProtocolError:
      return "ProtocolError";
    case WebRequestResult::DataError:
      return "DataError";
  }
  return "Unknown";
}

WebRequest::WebRequest(WebMethod method, std::string url) : method_(method), url_(std::move(url)) {}

std::span<const std::uint8_t> WebRequest::Bytes() const {
  return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

std::string_view WebRequest::ResponseHeader(std::string_view name) const {
  auto sameName = [name](const std::pair<std::string, std::string>& header) {
    // The four-iterator form also compares lengths, so "Content" does not match "Content-Type".
    // The casts are needed because tolower is undefined for negative char values.
    return std::equal(header.first.begin(), header.first.end(), name.begin(), name.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  // The last occurrence wins, as a repeated header overrides an earlier one.
  auto found = std::find_if(responseHeaders_.rbegin(), responseHeaders_.rend(), sameName);
  if (found == responseHeaders_.rend()) return {};
  return found->second;
}

// Any result but InProgress makes IsDone() true, which releases whoever waits on it.
void WebRequest::Finish(WebRequestResult result, std::string error) {
  result_ = result;
  error_ = std::move(error);
}

}  // namespace engine
