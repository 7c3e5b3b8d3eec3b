#pragma once
// The one facade through which the game reports what players do. Lives for the whole
// run; drops every report until the analytics service has started successfully.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/sdk/analytics/AnalyticsService.h"

class AnalyticsManager : public engine::Behaviour {
 public:
  using AdAction = engine::AnalyticsAdAction;
  using AdType = engine::AnalyticsAdType;
  using ProgressionStatus = engine::AnalyticsProgressionStatus;

  static engine::Ref<AnalyticsManager> Instance;

  bool isInitialized = false;
  std::string stringBuild;
  std::string stringBuild2;
  int adsCount = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void HandleInitialize(void* sender, bool isSuccess);

  // A value of -1 sends the design event without a value.
  void TrackEventDesign(const std::string& eventName, int eventValue = -1);
  void TrackEventAds(AdAction adAction, AdType adType, const std::string& sdkName, const std::string& description);
  void TrackEventProgression(ProgressionStatus progressionState, const std::string& progression01,
                             const std::string& progression02, const std::string& progression03, int score);

  // The analytics service the manager reports to (callers that send design events
  // directly go through here after checking Instance and isInitialized).
  static engine::AnalyticsService& Service();

 private:
  bool duplicate_ = false;
};
