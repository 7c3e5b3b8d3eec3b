#include "ads/AdLinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace {
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A refused link is outside text: keep it to one short, printable log line.
std::string ForLog(const std::string& url) {
  std::string out;
  for (unsigned char c : url.substr(0, 200)) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  if (url.size() > 200) out += "...";
  return out;
}

bool SpawnOpener(const std::string& url) {
  // No shell: the link is one argv entry and cannot become a command.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}
}  // namespace

bool IsAllowedAdLink(const std::string& url) {
  const char* schemes[] = {"market://", "https://", "http://"};
  bool known = false;
  for (const char* s : schemes)
    if (StartsWith(url, s) && url.size() > std::char_traits<char>::length(s)) known = true;
  if (!known) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

AdLinkOpener::AdLinkOpener(engine::Engine& engine) : engine_(engine) {
  launcher = [this](const std::string& url) {
    if (engine_.backend().IsHeadless()) return true;
    return SpawnOpener(url);
  };
}

bool AdLinkOpener::Open(const std::string& url) {
  if (!IsAllowedAdLink(url)) {
    engine::Log::Warning("Refused to open the ad link \"" + ForLog(url) + "\": only market://, https:// and http:// links are opened");
    return false;
  }
  opened.push_back(url);
  if (StartsWith(url, "market://")) {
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
