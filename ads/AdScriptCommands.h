#pragma once
// What the game's input scripts and command line do to advertisements, in one place
// for the script runner: the stand-ins' behaviour, and the player's hand on whatever
// full-screen ad is on screen (a network page or the house ad).
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/sdk/ads/AdSdkSettings.h"

namespace engine {
class ScriptRegistry;
}

namespace AdScript {

// The script commands over the functions below: ads MODE, close-ad, dismiss-ads, skip-ad,
// watch-ad, background, foreground, expect-ad, expect-no-ad.
void RegisterScriptCommands(engine::ScriptRegistry& registry);

// Reads "ads.json" from `dataFolder` (when it exists), then applies `mode` (the --ads
// option: fill, nofill, fail-show, slow) when given. False, with a logged reason, for an
// unknown mode or a malformed file; the stand-ins keep their defaults then.
bool ConfigureStandIns(engine::Engine& engine, const std::string& dataFolder, const std::string& mode = "");
// The script's "ads <mode>": false for an unknown mode.
bool SetMode(engine::Engine& engine, const std::string& mode);

// "close-ad": presses the close button of the full-screen ad on screen. False when no
// full-screen ad is up or its close button is not shown yet (a video still playing).
bool CloseAd(engine::Engine& engine);
// "dismiss-ads": closes whatever full-screen ad is up (skipping a video); true when one was.
bool DismissAds(engine::Engine& engine);
// "skip-ad": presses a video's skip button; false when none is shown.
bool SkipAd(engine::Engine& engine);
// "watch-ad", called every frame until it answers true: once a rewarded ad has granted
// its reward (or a video reached its end) it closes the ad and answers true. Answers
// true at once, with nothing to do, when no rewarded ad or video is on screen.
bool WatchAdStep(engine::Engine& engine);
// "background" / "foreground".
void SetBackground(engine::Engine& engine, bool background);

// Whether any full-screen ad (network page or house ad) covers the game.
bool IsFullScreenAdShowing(engine::Engine& engine);

}  // namespace AdScript
