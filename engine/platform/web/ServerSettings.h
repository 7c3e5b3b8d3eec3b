#pragma once

#include <string>

namespace engine {

/// Base addresses (scheme, host and port, no trailing slash) of the game's own
/// servers. The game fills them from its command line (--ad-server URL,
/// --feedback-server URL) and its settings file; the defaults point at a house-ad
/// server run on this machine.
struct ServerSettings {
  std::string adServer = "http://127.0.0.1:8765";
  std::string feedbackServer = "http://127.0.0.1:8765";
};

}  // namespace engine
