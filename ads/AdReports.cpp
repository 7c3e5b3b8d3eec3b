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
  return "Interstitial";
}

void TrackAdReport(AdAction action, AdEventType type, const std::string& sdkName, const std::string& description) {
  auto* engine = engine::Engine::Current();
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
  if (reports && reports->sink) {
    reports->sink(action, type, sdkName, description);
    return;
  }
  if (!AnalyticsManager::Instance) return;
  auto analyticsType = engine::AnalyticsAdType::Undefined;
  switch (type) {
    case AdEventType::Video: analyticsType = engine::AnalyticsAdType::Video; break;
    case AdEventType::RewardedVideo: analyticsType = engine::AnalyticsAdType::RewardedVideo; break;
    case AdEventType::Interstitial: analyticsType = engine::AnalyticsAdType::Interstitial; break;
    case AdEventType::Banner: analyticsType = engine::AnalyticsAdType::Banner; break;
  }
  AnalyticsManager::Instance->TrackEventAds(
      action == AdAction::Show ? engine::AnalyticsAdAction::Show : engine::AnalyticsAdAction::Clicked, analyticsType,
      sdkName, description);
}
