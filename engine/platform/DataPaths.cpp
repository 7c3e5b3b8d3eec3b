#include "engine/platform/DataPaths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, std::string text) {
  if (error) {
    *error = std::move(text);
  }
}

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::string DataPaths::DefaultDataDir() { return DefaultDataDir(Env("XDG_DATA_HOME"), Env("HOME")); }

std::string DataPaths::DefaultDataDir(std::string_view xdgDataHome, std::string_view home) {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and would make the folder
  // depend on the working directory, so it falls back like an unset one.
  if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
    return (fs::path(xdgDataHome) / "dino").string();
  }
  if (!home.empty() && home.front() == '/') {
    return (fs::path(home) / ".local" / "share" / "dino").string();
  }
  return {};
}

std::optional<DataPaths> DataPaths::Prepare(std::string_view dataDir, std::string* error) {
  std::string chosen = dataDir.empty() ? DefaultDataDir() : std::string(dataDir);
  if (chosen.empty()) {
    SetError(error,
             "cannot find a data folder: neither XDG_DATA_HOME nor HOME is set; "
             "pass --data-dir DIR");
    return std::nullopt;
  }
  std::error_code ec;
  fs::path root = fs::absolute(chosen, ec);
  if (ec) {
    SetError(error, "cannot use data folder '" + chosen + "': " + ec.message());
    return std::nullopt;
  }
  root = root.lexically_normal();
  if (root.has_relative_path() && !root.has_filename()) {
    root = root.parent_path();  // drop the trailing separator for tidy file names
  }
  const bool existed = fs::exists(root, ec);
  if (!existed) {
    fs::create_directories(root, ec);
    if (ec) {
      SetError(error, "cannot create data folder '" + root.string() + "': " + ec.message());
      return std::nullopt;
    }
  }
  if (!fs::is_directory(root, ec)) {
    SetError(error, "data folder '" + root.string() + "' exists but is not a folder");
    return std::nullopt;
  }
  // Permission bits do not tell the whole story (read-only mounts, full disks, root),
  // so try the real thing.
  const fs::path probe = root / (".write-test-" + std::to_string(::getpid()));
  std::FILE* f = std::fopen(probe.c_str(), "wb");
  bool ok = f != nullptr;
  int err = errno;
  if (f) {
    ok = std::fputc('x', f) != EOF;
    ok = std::fclose(f) == 0 && ok;
    err = errno;
    fs::remove(probe, ec);
  }
  if (!ok) {
    SetError(error, "cannot write in data folder '" + root.string() + "': " + std::strerror(err));
    return DataPaths(root.string(), false);
  }
  return DataPaths(root.string(), true);
}

std::string DataPaths::PreferencesFile() const { return (fs::path(root_) / "prefs.sqlite").string(); }

}  // namespace engine
