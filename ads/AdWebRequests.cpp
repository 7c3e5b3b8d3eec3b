#include "ads/AdWebRequests.h"

namespace {
engine::WebRequestManagerSettings Settings() {
  engine::WebRequestManagerSettings s;
  s.timeoutSeconds = 15;  // a house ad that takes longer is not worth waiting for
  s.maxResponseBytes = 8 * 1024 * 1024;
  return s;
}
}  // namespace

AdWebRequests::AdWebRequests(engine::Engine&) : manager_(Settings()) {}
