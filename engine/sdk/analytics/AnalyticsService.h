#pragma once
// Stand-in for the analytics SDK: the operations the game calls, a start-up result
// delivered once on the main thread, and every accepted event appended as one JSON line
// to <data-dir>/analytics.jsonl (and kept in memory so tests can read it).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"

namespace engine {

enum class AnalyticsAdAction { Undefined, Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AnalyticsAdType { Undefined, Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };
enum class AnalyticsProgressionStatus { Undefined, Start, Complete, Fail };

const char* ToString(AnalyticsAdAction action);
const char* ToString(AnalyticsAdType type);
const char* ToString(AnalyticsProgressionStatus status);

struct AnalyticsSettings {
  bool initializeSucceeds = true;  // what the service answers to Initialize
  float initializeLatency = 0.1f;  // real seconds before the answer arrives
  bool writeFile = true;           // append to <data-dir>/analytics.jsonl
};

struct AnalyticsRecord {
  std::string kind;  // "design", "ad", "progression"
  std::string name;  // design event name; ad placement; progression01
  std::optional<float> value;
  std::string line;  // the JSON line as written
};

class AnalyticsService final : public EngineSystem {
 public:
  explicit AnalyticsService(Engine& engine);

  AnalyticsSettings settings;

  void SetEnabledManualSessionHandling(bool) {}
  void SetAdvertisingIdTracking(bool enabled) { advertisingIdTracking_ = enabled; }
  bool advertisingIdTracking() const { return advertisingIdTracking_; }

  // (sender, success). Raised once, from the frame loop, after Initialize.
  Event<void*, bool> onInitialize;
  void Initialize();
  bool IsInitialized() const { return initialized_; }
  bool initializeRequested() const { return requested_; }

  // Events before a successful start are refused by the real service; the stand-in
  // logs a warning and drops them, which is what the game must cope with.
  void NewDesignEvent(const std::string& eventName);
  void NewDesignEvent(const std::string& eventName, float eventValue);
  void NewAdEvent(AnalyticsAdAction action, AnalyticsAdType type, const std::string& sdkName,
                  const std::string& placement);
  void NewProgressionEvent(AnalyticsProgressionStatus status, const std::string& progression01,
                           const std::string& progression02, const std::string& progression03, int score);

  const std::vector<AnalyticsRecord>& records() const { return records_; }
  bool HasDesignEvent(const std::string& name) const;
  int CountDesignEvents(const std::string& prefix) const;
  std::string FilePath() const;

  void OnUpdate() override;

 private:
  void Write(AnalyticsRecord record);

  Engine& engine_;
  bool advertisingIdTracking_ = true;
  bool requested_ = false;
  bool answered_ = false;
  bool initialized_ = false;
  double answerAt_ = 0;
  std::vector<AnalyticsRecord> records_;
  bool fileErrorLogged_ = false;
};

}  // namespace engine
