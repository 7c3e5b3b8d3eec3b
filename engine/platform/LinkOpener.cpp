/*
 * Judges links against a policy and hands addresses to a desktop program. CheckLink answers with
 * the reason for a refusal, or an empty string when the link passes. Open starts the program
 * without waiting for it and remembers its process id; later calls to Open, and the destructor,
 * collect the children that have ended.
 */
#include "engine/platform/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

}  // namespace

std::string CheckLink(std::string_view url, const LinkPolicy& policy) {
  if (url.empty()) return "the link is empty";
  if (url.size() > policy.maxLength)
    return "the link is " + std::to_string(url.size()) + " bytes long, more than " +
           std::to_string(policy.maxLength);
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    // Spaces and control characters have no place in a link and are how an argument
    // or a header gets split; bytes above ASCII belong percent-encoded.
    if (c <= 0x20 || c >= 0x7f) return "the link holds a space, a control character or a non-ASCII byte";
  }
  const std::size_t mark = url.find("://");
  if (mark == std::string_view::npos) return "the link does not start with scheme://";
  const std::string scheme = Lower(url.substr(0, mark));
  // The scheme is already in lower case, so the policy's entries must be too in order to match.
  if (std::find(policy.schemes.begin(), policy.schemes.end(), scheme) == policy.schemes.end())
    return "links of the scheme \"" + scheme + "\" are not opened";
  const std::string_view rest = url.substr(mark + 3);
  if (rest.empty()) return "the link names nothing after its scheme";
  if ((scheme == "http" || scheme == "https") &&
      (rest.front() == '/' || rest.front() == '?' || rest.front() == '#' || rest.front() == '@'))
    return "the web link has no host";
  return {};
}

DesktopLinkOpener::DesktopLinkOpener(DesktopLinkOpenerSettings settings) : settings_(std::move(settings)) {}

DesktopLinkOpener::~DesktopLinkOpener() { Reap(); }

std::string DesktopLinkOpener::AddressFor(const std::string& url) const {
  static constexpr std::string_view kStoreDetails = "market://details?";
  if (settings_.storePageAddress.empty() || !Lower(url).starts_with(kStoreDetails)) return url;
  return settings_.storePageAddress + "?" + url.substr(kStoreDetails.size());
}

bool DesktopLinkOpener::Open(const std::string& url) {
  Reap();
  const std::string address = AddressFor(url);
  std::string program = settings_.program;
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // No shell is involved, so "&" or ";" in the address stays part of one argument. The call
  // returns its error number directly, and success says only that the program started.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Error("cannot start " + program + " to open " + address + ": " + std::strerror(rc));
    return false;
  }
  Log::Info("opening " + address + " with " + program);
  children_.push_back(pid);
  return true;
}

void DesktopLinkOpener::Reap() {
  std::erase_if(children_, [](int pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // waitpid gives 0 while the child still runs, which keeps it listed for the next call. ECHILD
    // means there is no such child left to wait for, so it is dropped.
    return done == pid || (done < 0 && errno == ECHILD);
  });
}

}  // namespace engine
