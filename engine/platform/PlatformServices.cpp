#include "engine/platform/PlatformServices.h"

#include <utility>

namespace engine {

namespace {

// A refused link is outside input on its way into the log: keep it to one short line.
std::string Printable(std::string_view text) {
  constexpr std::size_t kMax = 200;
  std::string out;
  for (const char ch : text.substr(0, kMax)) {
    const auto c = static_cast<unsigned char>(ch);
    out.push_back(c < 0x20 || c >= 0x7f ? '?' : ch);
  }
  if (text.size() > kMax) out += "...";
  return out;
}

PlatformServices& Services() { return Engine::Get().System<PlatformServices>(); }

}  // namespace

PlatformServices::PlatformServices(Engine& engine)
    : engine_(engine),
      shareSheet_(std::make_unique<RecordingShareSheet>()),
      clipboard_(std::make_unique<MemoryClipboard>()) {
  if (engine.backend().IsHeadless())
    linkOpener_ = std::make_unique<RecordingLinkOpener>();
  else
    linkOpener_ = std::make_unique<DesktopLinkOpener>();
}

bool PlatformServices::OpenURL(std::string_view url) {
  const std::string why = CheckLink(url, linkPolicy);
  if (!why.empty()) {
    engine_.log().Write(LogLevel::Warning, "refusing to open link \"" + Printable(url) + "\": " + why);
    return false;
  }
  return linkOpener_->Open(std::string(url));
}

void PlatformServices::SetLinkOpener(std::unique_ptr<LinkOpener> opener) {
  if (opener) linkOpener_ = std::move(opener);
}

void PlatformServices::Share(const ShareRequest& request) {
  engine_.log().Write(LogLevel::Info, "share: \"" + Printable(request.subject) + "\"" +
                                          (request.picture ? " with a picture" : ""));
  shareSheet_->Share(request);
}

void PlatformServices::SetShareSheet(std::unique_ptr<ShareSheet> sheet) {
  if (sheet) shareSheet_ = std::move(sheet);
}

void PlatformServices::SetClipboard(std::unique_ptr<ClipboardBackend> clipboard) {
  if (clipboard) clipboard_ = std::move(clipboard);
}

namespace Application {
bool OpenURL(std::string_view url) { return Services().OpenURL(url); }
void Share(const ShareRequest& request) { Services().Share(request); }
bool SetClipboardText(const std::string& text) { return Services().clipboard().SetText(text); }
std::string ClipboardText() { return Services().clipboard().GetText(); }
}  // namespace Application

}  // namespace engine
