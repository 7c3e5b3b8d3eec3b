/*
 * Connects the game to a link opener, a share sheet and a clipboard, each held as a replaceable
 * object. None of the three is ever null: the constructor fills them and the setters ignore a null
 * pointer. The free functions at the end look up the current engine's services on each call.
 */
#include "engine/platform/PlatformServices.h"

#include <sys/utsname.h>

#include <fstream>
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
  // The dots come on top of the limit, so the longest result has 203 characters.
  if (text.size() > kMax) out += "...";
  return out;
}

PlatformServices& Services() { return Engine::Get().System<PlatformServices>(); }

// The model goes out with every feedback post: keep it short, one line, plain ASCII.
std::string CleanModel(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) out.push_back(ch);
    // The limit counts kept characters, not those read; trimming follows, so the result may be
    // shorter.
    if (out.size() == 64) break;
  }
  const auto first = out.find_first_not_of(' ');
  const auto last = out.find_last_not_of(' ');
  // "  Abc " gives first 2 and last 4, so 3 characters are kept. Nothing but spaces gives an empty
  // string, which sends DetectDeviceModel to its next source.
  return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

// Tries the machine's product name, then system and architecture such as "Linux x86_64", then a
// fixed word. A source that is blank after cleaning counts as absent, so the result is never
// empty.
std::string DetectDeviceModel() {
  std::ifstream product("/sys/devices/virtual/dmi/id/product_name");
  std::string line;
  if (product && std::getline(product, line)) {
    std::string model = CleanModel(line);
    if (!model.empty()) return model;
  }
  utsname names{};
  if (uname(&names) == 0) {
    std::string model = CleanModel(std::string(names.sysname) + " " + names.machine);
    if (!model.empty()) return model;
  }
  return "Desktop";
}

}  // namespace

PlatformServices::PlatformServices(Engine& engine)
    : engine_(engine),
      shareSheet_(std::make_unique<RecordingShareSheet>()),
      clipboard_(std::make_unique<MemoryClipboard>()) {
  // A headless run starts no outside program for links and reports the same model on every
  // machine.
  if (engine.backend().IsHeadless()) {
    linkOpener_ = std::make_unique<RecordingLinkOpener>();
    deviceModel = "Headless";
  } else {
    linkOpener_ = std::make_unique<DesktopLinkOpener>();
    deviceModel = DetectDeviceModel();
  }
}

bool PlatformServices::OpenURL(std::string_view url) {
  const std::string why = CheckLink(url, linkPolicy);
  if (!why.empty()) {
    engine_.log().Write(LogLevel::Warning, "refusing to open link \"" + Printable(url) + "\": " + why);
    return false;
  }
  // A string_view need not end in a zero byte, so the opener gets a std::string of its own.
  return linkOpener_->Open(std::string(url));
}

void PlatformServices::SetLinkOpener(std::unique_ptr<LinkOpener> opener) {
  // Replacing destroys the old opener, so a reference obtained earlier from linkOpener() must not
  // be used afterwards.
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

namespace SystemInfo {
std::string deviceModel() { return Services().deviceModel; }
}  // namespace SystemInfo

}  // namespace engine
