#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace adserver {

class AdServer;

/// The command line of dino-adserver, apart from main() so tests can drive it:
///
///   dino-adserver --db FILE [--port N] [--host ADDR]     serve (port 8765, 0 = any free)
///                 [--threads N] [--click-limit N] [--feedback-limit N]
///                 (limits: per client address and minute, 0 = none)
///   dino-adserver ads add --db FILE --name NAME --url LINK [--type fullscreen|banner]
///                 [--title T] [--description D] [--kids]
///                 [--icon PNG] [--image PNG] [--image-half PNG]
///   dino-adserver ads list --db FILE
///   dino-adserver ads remove ID --db FILE
///   dino-adserver feedback list --db FILE
class AdServerCli {
 public:
  /// Called once the server is bound, just before it starts serving, with the
  /// server to stop (from any thread) when the process is asked to end.
  using OnServing = std::function<void(AdServer&)>;

  /// `args` excludes the program name. Returns the process exit code: 0 done,
  /// 1 the command failed, 2 the command line was wrong.
  static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const OnServing& onServing = {});
};

}  // namespace adserver
