#include "ads/AdWebRequests.h"

namespace {
engine::WebRequestManagerSettings Settings() {
  engine::WebRequestManagerSettings s;
  s.timeoutSeconds = 15;  // a house ad that takes longer is not worth waiting for
  s.maxResponseBytes = 8 * 1024 * 1024;
  // Answers and pictures must come from our own server: a redirect could hand the
  // game to any host, which the server-relative picture rule exists to prevent.
  s.maxRedirects = 0;
  return s;
}
}  // namespace

AdWebRequests::AdWebRequests(engine::Engine&) : manager_(Settings()) {}
