#pragma once
// Advertisement reports to analytics: each goes to the analytics manager while it
// exists (the "only when the analytics manager exists" rule of every caller), and to
// an optional per-engine sink that tests use to record them.
#include <functional>
#include <string>

#include "engine/core/Engine.h"

enum class AdAction { Show, Clicked };
enum class AdEventType { Video, RewardedVideo, Interstitial, Banner };
const char* AdActionName(AdAction action);
const char* AdEventTypeName(AdEventType type);

class AdReportSink final : public engine::EngineSystem {
 public:
  explicit AdReportSink(engine::Engine&) {}
  std::function<void(AdAction, AdEventType, const std::string& sdkName, const std::string& description)> sink;
};

void TrackAdReport(AdAction action, AdEventType type, const std::string& sdkName, const std::string& description);
