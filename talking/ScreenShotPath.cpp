/*
 * Finds folders that can really be written to by creating and deleting a file in each candidate.
 * The first call to persistentDataPaths does this disk work and stores the list; later calls
 * return the stored list until Reset. persistentDataPath takes the front entry, so the order in
 * which entries are added is the order of preference.
 */
#include "talking/ScreenShotPath.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include <random>

namespace fs = std::filesystem;

std::optional<std::vector<std::string>> ScreenShotPath::_persistentDataPaths;

namespace {
// Exists for its initializer, which registers Reset; without it a new engine would keep the list
// of the one before.
const bool kResetRegistered = engine::StaticResets::Add(&ScreenShotPath::Reset);

std::string Joined(const std::vector<std::string>& components) {
  std::string path;
  for (const auto& c : components) path += "/" + c;
  return path;
}

// A phone build looks at its storage folders; everything else (desktop, headless) only
// has the game's data folder.
bool RunningAsPhonePlayer() { return engine::Application::platform() == "android"; }
}  // namespace

void ScreenShotPath::Reset() { _persistentDataPaths.reset(); }

bool ScreenShotPath::IsUsable(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::path dir(path);
  fs::path parent = dir.parent_path();
  // Only the last folder level is ever created. A missing parent returns false without a log line,
  // while a path with no parent part skips this check.
  if (!parent.empty() && !fs::is_directory(parent, ec)) return false;
  if (!fs::is_directory(dir, ec)) {
    if (!fs::create_directory(dir, ec) || ec) {
      engine::Log::Warning("persistent data path not writable: " + path);
      return false;
    }
    engine::Log::Info("creating directory: " + path);
  }
  // A file with a random name, so two games testing the same folder do not collide;
  // drawn outside the game's generator so tests keep their seeded sequence.
  fs::path probe = dir / ("probe-" + std::to_string(std::random_device{}()) + ".tmp");
  {
    // The inner block closes the file before the removal below, since some systems refuse to
    // delete an open file.
    std::ofstream out(probe, std::ios::binary);
    if (out) out << "dino";
    if (!out) {
      engine::Log::Warning("persistent data path not writable: " + path);
      return false;
    }
  }
  // A probe that cannot be deleted also rules the folder out.
  if (!fs::remove(probe, ec) || ec) {
    engine::Log::Error("Could not remove the test file " + probe.string() + ": " + ec.message());
    return false;
  }
  return true;
}

std::string ScreenShotPath::UsablePath(const std::vector<std::string>& components) {
  std::string path = Joined(components);
  return IsUsable(path) ? path : std::string();
}

const std::vector<std::string>& ScreenShotPath::persistentDataPaths() {
  // The optional tells "not tested yet" from "tested, none usable", so an empty result is not
  // tested again either.
  if (_persistentDataPaths) return *_persistentDataPaths;
  std::vector<std::string> list;
  const std::string platformPath = engine::Application::persistentDataPath();
  const std::string& id = engine::Application::identifier();
  std::string internal, external;
  if (!RunningAsPhonePlayer()) {
    if (IsUsable(platformPath)) internal = platformPath;
  } else {
    // Each fallback is tested only if the one before it failed, so at most one internal and one
    // external folder are kept.
    internal = UsablePath({"storage", "emulated", "0", "Android", "data", id, "files"});
    if (internal.empty()) internal = UsablePath({"data", "data", id, "files"});
    external = UsablePath({"storage", "sdcard0"});
    if (external.empty()) external = UsablePath({"storage", "sdcard1"});
    if (external.empty()) external = UsablePath({"mnt", "sdcard"});
  }
  if (!internal.empty()) list.push_back(internal);
  if (!external.empty()) list.push_back(external);
  // The platform's own path comes last and is skipped when it is already in the list.
  if (!platformPath.empty() && internal != platformPath && external != platformPath && IsUsable(platformPath))
    list.push_back(platformPath);
  _persistentDataPaths = std::move(list);
  return *_persistentDataPaths;
}

std::optional<std::string> ScreenShotPath::persistentDataPath() {
  const auto& paths = persistentDataPaths();
  if (paths.empty()) return std::nullopt;
  return paths.front();
}
