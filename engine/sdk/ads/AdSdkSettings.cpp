/*
 * Translates fill modes to and from their text names and overlays a JSON settings file on the
 * caller's ad settings. Loading works on a copy that is range-limited and assigned back at the
 * end, so the caller's settings change completely or not at all. Problems with the file are logged
 * as warnings and reported by the return value.
 */
#include "engine/sdk/ads/AdSdkSettings.h"

#include "engine/core/Log.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/JsonRecord.h"

namespace engine {

// Matching is exact and case-sensitive; other text gives nullopt, leaving the caller to choose
// what to keep.
std::optional<AdFillMode> ParseAdFillMode(std::string_view text) {
  if (text == "fill") return AdFillMode::Fill;
  if (text == "nofill") return AdFillMode::NoFill;
  if (text == "fail-show") return AdFillMode::FailShow;
  if (text == "slow") return AdFillMode::Slow;
  return std::nullopt;
}

// Must stay in step with ParseAdFillMode so that names survive a round trip.
const char* AdFillModeName(AdFillMode mode) {
  switch (mode) {
    case AdFillMode::Fill: return "fill";
    case AdFillMode::NoFill: return "nofill";
    case AdFillMode::FailShow: return "fail-show";
    case AdFillMode::Slow: return "slow";
  }
  return "fill";
}

bool LoadAdSdkSettingsFile(const std::string& path, AdSdkSettings& settings) {
  // A settings file is a few lines; anything else in its place is the player's mistake.
  FileReadResult file = ReadRegularFile(path, 64 * 1024);
  // The file is optional: its absence counts as success and leaves the settings untouched.
  if (file.status == FileReadResult::Status::Missing) return true;
  if (!file.ok()) {
    Log::Warning("Ad settings file not read: " + file.error + "; using the defaults");
    return false;
  }
  std::string error;
  auto json = ParseJson(file.bytes, &error);
  if (!json || !json->is_object()) {
    Log::Warning("Ad settings file " + path + " is not a JSON object" + (error.empty() ? "" : ": " + error) +
                 "; using the defaults");
    return false;
  }
  // Starts from the caller's values rather than from fresh defaults.
  AdSdkSettings s = settings;
  std::string mode;
  // An unknown mode only warns; the current mode stays and the other fields are still read.
  if (ReadField(*json, "mode", mode)) {
    if (auto m = ParseAdFillMode(mode))
      s.mode = *m;
    else
      Log::Warning("Ad settings file " + path + ": unknown mode \"" + mode + "\" (fill, nofill, fail-show, slow)");
  }
  ReadField(*json, "loadLatencySeconds", s.loadLatencySeconds);
  ReadField(*json, "slowLatencySeconds", s.slowLatencySeconds);
  ReadField(*json, "initLatencySeconds", s.initLatencySeconds);
  ReadField(*json, "fillFailureRate", s.fillFailureRate);
  ReadField(*json, "seed", s.seed);
  ReadField(*json, "initFails", s.initFails);
  ReadField(*json, "videoInitFails", s.videoInitFails);
  ReadField(*json, "rewardedSeconds", s.rewardedSeconds);
  ReadField(*json, "videoSeconds", s.videoSeconds);
  ReadField(*json, "videoSkipAfterSeconds", s.videoSkipAfterSeconds);
  ReadField(*json, "rewardAmount", s.rewardAmount);
  ReadField(*json, "rewardType", s.rewardType);
  // Out-of-range numbers would make pages that never end or loads that never come.
  auto clampNonNegative = [](double& v, double max) { v = v < 0 ? 0 : (v > max ? max : v); };
  // Each value is pulled to the nearest bound: a latency of -5 becomes 0, one of 900 becomes 600,
  // and a failure rate of 1.5 becomes 1.
  clampNonNegative(s.loadLatencySeconds, 600);
  clampNonNegative(s.slowLatencySeconds, 600);
  clampNonNegative(s.initLatencySeconds, 600);
  clampNonNegative(s.fillFailureRate, 1);
  clampNonNegative(s.rewardedSeconds, 600);
  clampNonNegative(s.videoSeconds, 600);
  clampNonNegative(s.videoSkipAfterSeconds, 600);
  settings = s;
  return true;
}

}  // namespace engine
