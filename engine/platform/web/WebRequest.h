#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/web/WebRequestResult.h"
#include "engine/platform/web/WebRequestSettings.h"

namespace engine {

class WebRequestManager;

/// One request and, once it is done, its answer. Made by WebRequestManager::Send and
/// shared with its caller: the caller's shared_ptr is the only owner, the manager only
/// watches it. Dropping the last shared_ptr while the transfer runs aborts it at the
/// next WebRequestManager::Poll.
///
/// Main thread only: the manager writes the answer during Poll, so read it from the
/// thread that polls. All answer fields stay empty (code 0) until IsDone().
class WebRequest {
 public:
  WebRequest(WebMethod method, std::string url);
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  WebMethod Method() const { return method_; }
  const std::string& Url() const { return url_; }

  /// True once Result() is no longer InProgress; a coroutine waits on this.
  bool IsDone() const { return result_ != WebRequestResult::InProgress; }
  WebRequestResult Result() const { return result_; }
  bool Succeeded() const { return result_ == WebRequestResult::Success; }

  /// Why the request failed, in one line; empty on success and while in progress.
  const std::string& Error() const { return error_; }

  /// HTTP status of the final answer (after redirects); 0 when no answer came.
  long ResponseCode() const { return responseCode_; }

  /// The response body, also kept for ProtocolError answers (an error page).
  std::string_view Text() const { return body_; }
  std::span<const std::uint8_t> Bytes() const;

  /// Value of a response header, matched without regard to case; empty if absent.
  std::string_view ResponseHeader(std::string_view name) const;

  /// Asks for the transfer to stop; it ends as ConnectionError "Request aborted" at
  /// the next Poll. Does nothing once the request is done.
  void Abort() { abortRequested_ = true; }

 private:
  friend class WebRequestManager;

  void Finish(WebRequestResult result, std::string error);

  WebMethod method_;
  std::string url_;
  WebRequestResult result_ = WebRequestResult::InProgress;
  std::string error_;
  long responseCode_ = 0;
  std::string body_;
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
  bool abortRequested_ = false;
};

}  // namespace engine
