#pragma once

#include <string_view>

namespace engine {

/// Outcome of a web request. Everything but InProgress is final.
enum class WebRequestResult {
  InProgress,       ///< still queued or transferring
  Success,          ///< transport fine, HTTP status below 400, body accepted
  ConnectionError,  ///< no answer: refused, DNS, TLS, time-out, aborted
  ProtocolError,    ///< the server answered with an HTTP status of 400 or more
  DataError,        ///< the answer arrived but its body was refused (too large, body handler failed)
};

/// Stable English name of a result ("Success", "ConnectionError", ...), for logs.
std::string_view ToString(WebRequestResult result);

}  // namespace engine
