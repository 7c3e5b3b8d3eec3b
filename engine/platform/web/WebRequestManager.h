#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/platform/web/WebRequest.h"
#include "engine/platform/web/WebRequestSettings.h"

namespace engine {

struct WebRequestManagerSettings {
  /// Largest answer a request accepts unless it sets its own limit: enough for a
  /// few pictures, small enough that an odd server cannot exhaust memory.
  std::size_t maxResponseBytes = 4 * 1024 * 1024;
  /// Time-out of a request that sets none, in seconds.
  double timeoutSeconds = 30.0;
  /// Redirects followed (http and https only) before the request fails. 0: none are
  /// followed, and a 3xx answer fails as ProtocolError (for peers that must answer
  /// themselves, such as our own ad server).
  long maxRedirects = 5;
  std::string userAgent = "dino/1.0";
};

/// Owns every transfer in flight and drives them all, without blocking, from Poll(),
/// which the frame loop calls once per frame. Requests are queued by Send and make
/// progress only inside Poll; their answers are written there too.
///
/// Not thread-safe: create, Send and Poll on one thread (the main thread).
/// Destroying the manager ends the requests still in flight as ConnectionError.
class WebRequestManager {
 public:
  explicit WebRequestManager(WebRequestManagerSettings settings = {});
  ~WebRequestManager();
  WebRequestManager(const WebRequestManager&) = delete;
  WebRequestManager& operator=(const WebRequestManager&) = delete;

  /// Queues a request. Never fails outright: a request that cannot even be set up
  /// comes back already done with ConnectionError and a reason.
  std::shared_ptr<WebRequest> Send(WebRequestSettings settings);

  std::shared_ptr<WebRequest> Get(std::string url);
  /// POST of `body` with the given Content-Type (none when empty).
  std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType = "application/json");

  /// Advances every transfer without waiting, finishes the completed ones, and drops
  /// those whose owner released them or asked for an abort.
  void Poll();

  /// Transfers the manager still holds, including released ones not yet cleaned up.
  std::size_t ActiveCount() const;

  const WebRequestManagerSettings& Settings() const { return settings_; }

 private:
  struct Impl;

  WebRequestManagerSettings settings_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
