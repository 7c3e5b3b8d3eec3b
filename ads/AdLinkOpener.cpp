#include "ads/AdLinkOpener.h"

#include <cctype>
#include <string_view>

#include "engine/core/Log.h"

namespace {
// Schemes match without regard to case, as the link check reads them.
bool IsStoreLink(const std::string& url) {
  static constexpr std::string_view kScheme = "market://";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  return true;
}

// A refused link is outside text: keep it to one short, printable log line.
std::string ForLog(const std::string& url) {
  std::string out;
  for (unsigned char c : url.substr(0, 200)) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  if (url.size() > 200) out += "...";
  return out;
}

}  // namespace

// One rule for every link the game opens: the engine's (schemes, length, ASCII only).
bool IsAllowedAdLink(const std::string& url) { return engine::CheckLink(url).empty(); }

AdLinkOpener::AdLinkOpener(engine::Engine& engine) : engine_(engine) {
  launcher = [this](const std::string& url) {
    if (engine_.backend().IsHeadless()) return true;
    return desktop_.Open(url);
  };
}

bool AdLinkOpener::Open(const std::string& url) {
  if (std::string why = engine::CheckLink(url); !why.empty()) {
    engine::Log::Warning("Refused to open the ad link \"" + ForLog(url) + "\": " + why);
    return false;
  }
  opened.push_back(url);
  if (IsStoreLink(url)) {
    lastStoreLink = url;
    engine::Log::Info("Store page: " + url);
    return true;
  }
  if (!launcher || !launcher(url)) {
    engine::Log::Warning("Could not open the link " + url);
    return false;
  }
  return true;
}
