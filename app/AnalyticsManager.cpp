/*
 * Wraps the analytics service behind a single instance and an isInitialized flag. Awake claims the
 * instance, Start subscribes to the service's result before initialising it, and HandleInitialize
 * sets the flag that each Track method checks first. Ad events go out twice, as a typed ad event
 * and as a colon-separated design event, with an extra counting event for the first non-banner
 * shows.
 */
#include "app/AnalyticsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Time.h"

engine::Ref<AnalyticsManager> AnalyticsManager::Instance;

engine::AnalyticsService& AnalyticsManager::Service() { return engine::Engine::Get().System<engine::AnalyticsService>(); }

void AnalyticsManager::Awake() {
  if (!engine::ClaimInstance<&Instance>(this, engine::SecondInstance::DestroysItself, /*keepAcrossScenes=*/true))
    duplicate_ = true;
}

void AnalyticsManager::Start() {
  // A rejected second instance must neither subscribe nor initialise the service again.
  if (duplicate_) return;
  auto& service = Service();
  service.SetAdvertisingIdTracking(false);
  service.onInitialize.Add(this, &AnalyticsManager::HandleInitialize);
  service.Initialize();
}

void AnalyticsManager::OnDestroy() {
  // Uses the lookup that can yield null instead of Service(), so teardown works when the service
  // is already gone.
  if (auto* service = engine::Engine::Get().FindSystem<engine::AnalyticsService>())
    service->onInitialize.Remove(this, &AnalyticsManager::HandleInitialize);
}

void AnalyticsManager::HandleInitialize(void*, bool isSuccess) {
  // Unsubscribes first, so one start gives one result and one StartGame event.
  Service().onInitialize.Remove(this, &AnalyticsManager::HandleInitialize);
  isInitialized = isSuccess;
  if (!isSuccess) {
    engine::Log::Info("Initialization failed!");
    return;
  }
  engine::Log::Info("Initialization completed!");
  Service().NewDesignEvent("StartGame");
}

void AnalyticsManager::TrackEventDesign(const std::string& eventName, int eventValue) {
  if (!isInitialized) return;
  if (eventValue == -1)
    Service().NewDesignEvent(eventName);
  else
    Service().NewDesignEvent(eventName, static_cast<float>(eventValue));
}

void AnalyticsManager::TrackEventAds(AdAction adAction, AdType adType, const std::string& sdkName,
                                     const std::string& description) {
  if (!isInitialized) return;
  Service().NewAdEvent(adAction, adType, sdkName, description);

  const char* typeText = "Undefined";
  switch (adType) {
    case AdType::Banner: typeText = "Banner"; break;
    case AdType::Video: typeText = "Video"; break;
    case AdType::RewardedVideo: typeText = "RewardedVideo"; break;
    case AdType::Interstitial: typeText = "Interstitial"; break;
    default: break;
  }
  // Any action other than Show is labelled "Click" in the text events.
  const char* actionText = adAction == AdAction::Show ? "Show" : "Click";

  stringBuild.clear();
  stringBuild.append("Ads:").append(actionText).append(":").append(typeText).append(":").append(sdkName).append(":").append(description);
  Service().NewDesignEvent(stringBuild);

  // The count is tested before it is raised, so the numbers sent run from 1 to 101 and then stop.
  if (adAction == AdAction::Show && adType != AdType::Banner && adsCount <= 100) {
    ++adsCount;
    stringBuild2.clear();
    stringBuild2.append("AdsCount:").append(actionText).append(":").append(typeText).append(":")
        .append(std::to_string(adsCount)).append(":").append(description);
    // The event's value is the number of whole seconds since startup, so 92.7 is sent as 92.
    TrackEventDesign(stringBuild2, static_cast<int>(engine::Time::realtimeSinceStartup()));
  }
}

void AnalyticsManager::TrackEventProgression(ProgressionStatus progressionState, const std::string& progression01,
                                             const std::string& progression02, const std::string& progression03,
                                             int score) {
  if (!isInitialized) return;
  Service().NewProgressionEvent(progressionState, progression01, progression02, progression03, score);
}
