#pragma once
// Advertisement reports to analytics. The analytics manager, while it exists, installs
// its ad-event method as the sink; with no sink the reports go nowhere, which is the
// "only when the analytics manager exists" rule of every caller.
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

// Sends one report through the current engine's sink, if any.
void TrackAdReport(AdAction action, AdEventType type, const std::string& sdkName, const std::string& description);
