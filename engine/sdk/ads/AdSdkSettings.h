#pragma once
// How the advertisement stand-ins behave: fill, latency, failures and the lengths of
// their test pages. Tests set it in code; the desktop game reads "ads.json" from the
// data folder and the --ads option. Every random choice comes from a generator seeded
// with `seed`, so a run with the same settings and the same calls makes the same fills.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class AdFillMode {
  Fill,      // every load fills (minus fillFailureRate)
  NoFill,    // every load fails with "No fill."
  FailShow,  // loads fill and report ready, but every show fails
  Slow,      // loads fill after slowLatencySeconds
};

// "fill", "nofill", "fail-show", "slow"; nullopt for anything else.
std::optional<AdFillMode> ParseAdFillMode(std::string_view text);
const char* AdFillModeName(AdFillMode mode);

struct AdSdkSettings {
  AdFillMode mode = AdFillMode::Fill;
  double loadLatencySeconds = 0.3;  // real seconds from a load call to its callback
  double slowLatencySeconds = 8.0;
  double initLatencySeconds = 0.1;
  // Chance in [0, 1] that a load in Fill mode still fails, drawn from the seeded generator.
  double fillFailureRate = 0.0;
  uint32_t seed = 1;
  bool initFails = false;            // the ad network's initialisation reports no status
  bool videoInitFails = false;       // the video network's initialisation fails
  double rewardedSeconds = 5.0;      // a rewarded ad must be watched this long for its reward
  double videoSeconds = 6.0;         // length of a video-network placement
  double videoSkipAfterSeconds = 3.0;
  double rewardAmount = 10.0;
  std::string rewardType = "coins";
};

// Reads a settings file (JSON object with the field names above; "mode" as the text
// of ParseAdFillMode). A missing file leaves `settings` as it is and returns true; a
// malformed one is logged, leaves `settings` as it is, and returns false.
bool LoadAdSdkSettingsFile(const std::string& path, AdSdkSettings& settings);

}  // namespace engine
