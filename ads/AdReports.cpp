#include "ads/AdReports.h"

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
  auto* reports = engine->FindSystem<AdReportSink>();
  if (reports && reports->sink) reports->sink(action, type, sdkName, description);
}
