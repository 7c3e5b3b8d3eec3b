/*
 * Hands one advertisement report to up to two receivers: the analytics manager, with the enums
 * mapped to the engine's own, then the sink, with the arguments as given. Either is skipped
 * without affecting the other.
 */
#include "ads/AdReports.h"

#include "app/AnalyticsManager.h"

#include "app/AnalyticsManager.h"

const char* AdActionName(AdAction action) { return action == AdAction::Show ? "Show" : "Clicked"; }

const char* AdEventTypeName(AdEventType type) {
  switch (type) {
    case AdEventType::Video: return "Video";
    case AdEventType::RewardedVideo: return "RewardedVideo";
    case AdEventType::Interstitial: return "Interstitial";
    case AdEventType::Banner: return "Banner";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return "Interstitial";
}

void TrackAdReport(AdAction action, AdEventType type, const std::string& sdkName, const std::string& description) {
  auto* engine = engine::Engine::Current();
  // Without a current engine nothing is reported, even if an analytics manager exists.
  if (!engine) return;
  if (auto* analytics = AnalyticsManager::Instance.get()) {
    using A = engine::AnalyticsAdAction;
    using T = engine::AnalyticsAdType;
    T t = type == AdEventType::Video           ? T::Video
          : type == AdEventType::RewardedVideo ? T::RewardedVideo
          : type == AdEventType::Interstitial  ? T::Interstitial
                                               : T::Banner;
    analytics->TrackEventAds(action == AdAction::Show ? A::Show : A::Clicked, t, sdkName, description);
  }
  auto* reports = engine->FindSystem<AdReportSink>();
  // The system can exist with no function set, and calling an empty std::function throws.
  if (reports && reports->sink) reports->sink(action, type, sdkName, description);
}
