#pragma once
// Opening a link in the system's handler (a store page, a web page). Links come from
// outside (the house-ad server, content), so every one is checked by CheckLink before an
// opener sees it, and the desktop opener starts the handler directly, never through a
// shell.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LinkPolicy {
  /// Schemes that may be opened, lower case, without "://".
  std::vector<std::string> schemes = {"market", "https", "http"};
  /// Longer links are refused; no honest store or web link comes near it.
  std::size_t maxLength = 2048;
};

/// Empty when `url` may be opened under `policy`; otherwise a sentence saying why not.
/// A link must start with an allowed scheme followed by "://" (the scheme matched
/// without regard to case), name something after it (a host for http and https), and
/// hold no spaces, control characters or bytes outside ASCII.
std::string CheckLink(std::string_view url, const LinkPolicy& policy = {});

/// Where a checked link goes. Called on the main thread with a link CheckLink accepted.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  /// Hands the link to the handler; false when that could not be started.
  virtual bool Open(const std::string& url) = 0;
};

/// Keeps the links instead of opening them: the headless default, and what tests read.
class RecordingLinkOpener final : public LinkOpener {
 public:
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

struct DesktopLinkOpenerSettings {
  /// The desktop's opener, found on PATH, run with the link as its only argument.
  std::string program = "xdg-open";
  /// When set, a "market://details?id=X" link is opened as this address followed by
  /// "?id=X" (the store's web page for the app), since a desktop has no handler for the
  /// market scheme. Empty: market links are handed over as they are.
  std::string storePageAddress;
};

/// Starts the desktop's opener with posix_spawnp: the link is one argv entry, so no
/// character in it can become a command. Children are reaped without waiting, at the
/// next Open and when the opener goes away.
class DesktopLinkOpener final : public LinkOpener {
 public:
  explicit DesktopLinkOpener(DesktopLinkOpenerSettings settings = {});
  ~DesktopLinkOpener() override;
  DesktopLinkOpener(const DesktopLinkOpener&) = delete;
  DesktopLinkOpener& operator=(const DesktopLinkOpener&) = delete;

  bool Open(const std::string& url) override;
  /// The address Open hands to the program for `url`.
  std::string AddressFor(const std::string& url) const;
  /// Reaps the children that have ended and counts those still running.
  std::size_t RunningCount() {
    Reap();
    return children_.size();
  }

 private:
  void Reap();

  DesktopLinkOpenerSettings settings_;
  std::vector<int> children_;
};

}  // namespace engine
