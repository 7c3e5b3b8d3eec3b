#pragma once
// Per-engine access to what the operating system offers the game besides files: opening
// links, the share sheet and the clipboard. Each is an interface with a default that
// fits the backend; the desktop front end may put its own in place (a drawn share
// dialog, SDL's clipboard).
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/LinkOpener.h"
#include "engine/platform/ShareSheet.h"

namespace engine {

class PlatformServices final : public EngineSystem {
 public:
  /// On the headless backend links are only recorded (RecordingLinkOpener); otherwise
  /// they go to the desktop's opener. Share requests are recorded and the clipboard is
  /// kept in memory until something better is set.
  explicit PlatformServices(Engine& engine);

  /// What OpenURL lets through; a setting, read at each call.
  LinkPolicy linkPolicy;
  /// The device's model name, as the feedback form reports it: "Headless" on the
  /// headless backend, else the machine's product name (or system and architecture
  /// when it has none). A setting, so tests and players may choose what is sent.
  std::string deviceModel;

  /// Checks `url` with CheckLink and hands it to the link opener. A refused link is
  /// logged as a warning with the reason and goes nowhere. True when the opener took it.
  bool OpenURL(std::string_view url);
  void SetLinkOpener(std::unique_ptr<LinkOpener> opener);
  LinkOpener& linkOpener() { return *linkOpener_; }

  void Share(const ShareRequest& request);
  void SetShareSheet(std::unique_ptr<ShareSheet> sheet);
  ShareSheet& shareSheet() { return *shareSheet_; }

  void SetClipboard(std::unique_ptr<ClipboardBackend> clipboard);
  ClipboardBackend& clipboard() { return *clipboard_; }

 private:
  Engine& engine_;
  std::unique_ptr<LinkOpener> linkOpener_;
  std::unique_ptr<ShareSheet> shareSheet_;
  std::unique_ptr<ClipboardBackend> clipboard_;
};

// The current engine's services in the spelling the game code uses.
namespace Application {
bool OpenURL(std::string_view url);
void Share(const ShareRequest& request);
bool SetClipboardText(const std::string& text);
std::string ClipboardText();
}  // namespace Application

namespace SystemInfo {
std::string deviceModel();
}  // namespace SystemInfo

}  // namespace engine
