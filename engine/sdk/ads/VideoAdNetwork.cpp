/*
 * Plays the part of a video ad network with two known placements, keeping its state in the
 * engine's AdSdkSystem rather than here. The calls build on each other: Initialize must have
 * succeeded before Load is accepted, and a delivered Load puts the placement into videoLoaded,
 * from which Show takes it before handing over to OpenVideo. Answers to listeners are posted,
 * never given inside the call, and are dropped when the listener is null or its Object has gone.
 */
#include "engine/sdk/ads/VideoAdNetwork.h"

#include "engine/sdk/ads/AdSdkSystem.h"

namespace engine {

const char* ToString(VideoAdsInitializationError e) {
  switch (e) {
    case VideoAdsInitializationError::Internal: return "INTERNAL_ERROR";
    case VideoAdsInitializationError::InvalidArgument: return "INVALID_ARGUMENT";
    case VideoAdsInitializationError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
  }
  // Reached only by a value outside the enum; the switch has no default, so every known value is
  // listed by name.
  return "INTERNAL_ERROR";
}
const char* ToString(VideoAdsLoadError e) {
  switch (e) {
    case VideoAdsLoadError::Initialize: return "INITIALIZE_FAILED";
    case VideoAdsLoadError::Internal: return "INTERNAL_ERROR";
    case VideoAdsLoadError::InvalidArgument: return "INVALID_ARGUMENT";
    case VideoAdsLoadError::NoFill: return "NO_FILL";
    case VideoAdsLoadError::Timeout: return "TIMEOUT";
  }
  return "INTERNAL_ERROR";
}
const char* ToString(VideoAdsShowError e) {
  switch (e) {
    case VideoAdsShowError::NotInitialized: return "NOT_INITIALIZED";
    case VideoAdsShowError::NotReady: return "NOT_READY";
    case VideoAdsShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
    case VideoAdsShowError::InvalidArgument: return "INVALID_ARGUMENT";
    case VideoAdsShowError::NoConnection: return "NO_CONNECTION";
    case VideoAdsShowError::AlreadyShowing: return "ALREADY_SHOWING";
    case VideoAdsShowError::InternalError: return "INTERNAL_ERROR";
  }
  return "INTERNAL_ERROR";
}
const char* ToString(VideoAdsShowCompletionState s) {
  switch (s) {
    case VideoAdsShowCompletionState::Skipped: return "SKIPPED";
    case VideoAdsShowCompletionState::Completed: return "COMPLETED";
    case VideoAdsShowCompletionState::Unknown: return "UNKNOWN";
  }
  return "UNKNOWN";
}

namespace {
// The comparison is exact, including upper and lower case.
bool KnownPlacement(const std::string& id) {
  return id == VideoAdNetwork::kSkippablePlacement || id == VideoAdNetwork::kRewardedPlacement;
}
}  // namespace

// The unnamed flag has no effect. The outcome is settled from the settings at the time of the call
// and delivered after the initialisation latency.
void VideoAdNetwork::Initialize(const std::string& gameId, bool, VideoAdsInitializationListener* listener) {
  auto& sdk = AdSdk();
  auto ref = AdSdkSystem::MakeListener(listener);
  if (sdk.videoInitialized) {
    // Answers a repeated call with success at the next delivery, without looking at its game id.
    sdk.Post([ref] {
      if (ref.alive()) static_cast<VideoAdsInitializationListener*>(ref.listener)->OnInitializationComplete();
    });
    return;
  }
  if (sdk.videoInitializing) return;  // the first call's listener hears the outcome
  sdk.videoInitializing = true;
  bool fails = sdk.settings().videoInitFails || gameId.empty();
  // An empty id is reported as an invalid argument even when the settings ask for a failure too.
  VideoAdsInitializationError error =
      gameId.empty() ? VideoAdsInitializationError::InvalidArgument : VideoAdsInitializationError::Internal;
  std::string message = gameId.empty() ? "Game id is empty" : "Initialization failed (stand-in setting)";
  AdSdkSystem* self = &sdk;
  sdk.Post(
      [self, ref, fails, error, message] {
        // State changes before the listener is told, so it can call Load from
        // OnInitializationComplete, and changes even if the listener is gone. After a failure the
        // cleared flag lets Initialize be tried again.
        self->videoInitializing = false;
        if (!fails) self->videoInitialized = true;
        if (!ref.alive()) return;
        auto* l = static_cast<VideoAdsInitializationListener*>(ref.listener);
        if (fails)
          l->OnInitializationFailed(error, message);
        else
          l->OnInitializationComplete();
      },
      sdk.settings().initLatencySeconds);
}

bool VideoAdNetwork::IsInitialized() { return AdSdk().videoInitialized; }

void VideoAdNetwork::Load(const std::string& placementId, VideoAdsLoadListener* listener) {
  auto& sdk = AdSdk();
  // Counted before any check, so refused loads are in the count too.
  sdk.CountLoad("video:" + placementId);
  auto ref = AdSdkSystem::MakeListener(listener);
  // The outer lambda borrows sdk by reference, as it is used only during this call; the posted one
  // lives longer and holds copies.
  auto fail = [&sdk, ref, placementId](VideoAdsLoadError e, std::string message, double delay) {
    sdk.Post(
        [ref, placementId, e, message] {
          if (ref.alive())
            static_cast<VideoAdsLoadListener*>(ref.listener)->OnVideoAdFailedToLoad(placementId, e, message);
        },
        delay);
  };
  if (!sdk.videoInitialized) return fail(VideoAdsLoadError::Initialize, "SDK is not initialized", 0);
  if (!KnownPlacement(placementId))
    return fail(VideoAdsLoadError::InvalidArgument, "Placement not found: " + placementId, 0);
  // A placement that is already loaded answers without latency and without a draw, so it does not
  // shift the fills of later loads.
  if (sdk.videoLoaded.count(placementId)) {
    sdk.Post([ref, placementId] {
      if (ref.alive()) static_cast<VideoAdsLoadListener*>(ref.listener)->OnVideoAdLoaded(placementId);
    });
    return;
  }
  // Drawn at the call, not at delivery, so the order of the Load calls alone decides which of them
  // fill. A missing fill is still reported only after the latency, unlike the errors above.
  bool fill = sdk.DrawFill();
  double latency = sdk.LoadLatency();
  if (!fill) return fail(VideoAdsLoadError::NoFill, "No fill for placement " + placementId, latency);
  sdk.videoLoading.insert(placementId);
  AdSdkSystem* self = &sdk;
  sdk.Post(
      [self, ref, placementId] {
        // The sets are updated first, so the listener can call Show from OnVideoAdLoaded. Two
        // overlapping loads of one placement each answer their listener but leave a single entry,
        // good for one show.
        self->videoLoading.erase(placementId);
        self->videoLoaded.insert(placementId);
        if (ref.alive()) static_cast<VideoAdsLoadListener*>(ref.listener)->OnVideoAdLoaded(placementId);
      },
      latency);
}

bool VideoAdNetwork::IsLoaded(const std::string& placementId) { return AdSdk().videoLoaded.count(placementId) != 0; }

// The checks run from general to particular and the first that fails is the one reported: before
// initialisation even an unknown placement gets NotInitialized.
void VideoAdNetwork::Show(const std::string& placementId, VideoAdsShowListener* listener) {
  auto& sdk = AdSdk();
  auto ref = AdSdkSystem::MakeListener(listener);
  auto fail = [&sdk, ref, placementId](VideoAdsShowError e, std::string message) {
    sdk.Post([ref, placementId, e, message] {
      if (ref.alive()) static_cast<VideoAdsShowListener*>(ref.listener)->OnVideoShowFailure(placementId, e, message);
    });
  };
  if (!sdk.videoInitialized) return fail(VideoAdsShowError::NotInitialized, "SDK is not initialized");
  if (!KnownPlacement(placementId)) return fail(VideoAdsShowError::InvalidArgument, "Placement not found: " + placementId);
  if (!sdk.videoLoaded.count(placementId))
    return fail(VideoAdsShowError::NotReady, "Placement " + placementId + " is not ready");
  // Comes before the erase, so a placement refused because of another page stays loaded and can be
  // shown later.
  if (sdk.IsPageShowing()) return fail(VideoAdsShowError::AlreadyShowing, "Another ad is already showing");
  // From here the load is used up, even if the show then fails in FailShow mode; another Load is
  // needed before the next Show.
  sdk.videoLoaded.erase(placementId);
  if (sdk.settings().mode == AdFillMode::FailShow)
    return fail(VideoAdsShowError::VideoPlayerError, "Video player failed to start (ads fail-show)");
  sdk.OpenVideo(placementId, ref);
}

// Creates the category when it is new and overwrites an earlier value of the same key. It works
// before Initialize as well.
void VideoAdNetwork::SetMetaData(const std::string& category, const std::string& key, const std::string& value) {
  AdSdk().videoMetaData[category][key] = value;
}

// Returns a copy, so changing it does not touch the stored data. An unknown category gives an
// empty map and is not created.
std::map<std::string, std::string> VideoAdNetwork::MetaData(const std::string& category) {
  auto& m = AdSdk().videoMetaData;
  auto it = m.find(category);
  return it == m.end() ? std::map<std::string, std::string>{} : it->second;
}

}  // namespace engine
