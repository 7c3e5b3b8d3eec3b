#pragma once
// Opens the link of an advertisement (outside input: it comes from our server). Only
// "market://", "https://" and "http://" links are opened, through the desktop's
// opener started without a shell, with the link as its one argument; anything else is
// refused and logged. A store link ("market://") has no handler on a desktop, so it is
// shown to the player as the store page's address instead (lastStoreLink, and the log).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/LinkOpener.h"

// True for a link that may be opened: the engine's link check (one of the three schemes,
// something after it, no spaces, control characters or bytes outside ASCII, a sane length).
bool IsAllowedAdLink(const std::string& url);

class AdLinkOpener final : public engine::EngineSystem {
 public:
  explicit AdLinkOpener(engine::Engine& engine);
  // False when the link was refused or the opener could not start.
  bool Open(const std::string& url);

  // Starts the opener for an allowed web link; tests replace it. The default spawns
  // "xdg-open <url>" on a window backend and does nothing headless.
  std::function<bool(const std::string& url)> launcher;
  std::vector<std::string> opened;  // allowed links, in order
  std::string lastStoreLink;

 private:
  engine::Engine& engine_;
  engine::DesktopLinkOpener desktop_;
};
