#pragma once
// Stand-in of the second video-ad network's SDK: initialise with a listener, load a
// placement ("video", "rewardedVideo"), show it with a listener, privacy metadata.
// Listener calls are queued and delivered by the engine's AdSdkSystem on a later
// frame, on the main thread. A listener that is also an engine Object (a behaviour)
// is skipped once its object has been destroyed; any other listener must outlive the
// calls it waits for.
#include <map>
#include <string>

namespace engine {

enum class VideoAdsInitializationError { Internal, InvalidArgument, AdBlockerDetected };
enum class VideoAdsLoadError { Initialize, Internal, InvalidArgument, NoFill, Timeout };
enum class VideoAdsShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection, AlreadyShowing, InternalError };
enum class VideoAdsShowCompletionState { Skipped, Completed, Unknown };

const char* ToString(VideoAdsInitializationError e);
const char* ToString(VideoAdsLoadError e);
const char* ToString(VideoAdsShowError e);
const char* ToString(VideoAdsShowCompletionState s);

class VideoAdsInitializationListener {
 public:
  virtual ~VideoAdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(VideoAdsInitializationError error, const std::string& message) = 0;
};

class VideoAdsLoadListener {
 public:
  virtual ~VideoAdsLoadListener() = default;
  virtual void OnVideoAdLoaded(const std::string& placementId) = 0;
  virtual void OnVideoAdFailedToLoad(const std::string& placementId, VideoAdsLoadError error,
                                     const std::string& message) = 0;
};

class VideoAdsShowListener {
 public:
  virtual ~VideoAdsShowListener() = default;
  virtual void OnVideoShowFailure(const std::string& placementId, VideoAdsShowError error,
                                  const std::string& message) = 0;
  virtual void OnVideoShowStart(const std::string& placementId) = 0;
  virtual void OnVideoShowClick(const std::string& placementId) = 0;
  virtual void OnVideoShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) = 0;
};

class VideoAdNetwork {
 public:
  // The placements the stand-in's account knows; any other id fails to load.
  static constexpr const char* kSkippablePlacement = "video";
  static constexpr const char* kRewardedPlacement = "rewardedVideo";

  static void Initialize(const std::string& gameId, bool testMode, VideoAdsInitializationListener* listener);
  static bool IsInitialized();
  static void Load(const std::string& placementId, VideoAdsLoadListener* listener);
  static bool IsLoaded(const std::string& placementId);
  static void Show(const std::string& placementId, VideoAdsShowListener* listener);
  // Privacy consent metadata: category ("privacy") and key/value ("mode" = "app").
  static void SetMetaData(const std::string& category, const std::string& key, const std::string& value);
  static std::map<std::string, std::string> MetaData(const std::string& category);
};

}  // namespace engine
