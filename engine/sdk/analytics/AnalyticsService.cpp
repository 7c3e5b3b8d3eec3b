/*
 * Turns analytics calls into stamped JSON lines, once a simulated start-up has succeeded.
 * Initialize only schedules an answer; OnUpdate delivers it when real time reaches it and decides
 * whether events are accepted from then on. The event methods each build a JSON object and pass it
 * to Write, the one place that checks start-up, appends to the file and stores the record. The
 * design event queries read those stored records, not the file.
 */
#include "engine/sdk/analytics/AnalyticsService.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace engine {

// The text ends up in the JSON "action" field, so renaming a string changes the output format.
const char* ToString(AnalyticsAdAction action) {
  switch (action) {
    case AnalyticsAdAction::Clicked: return "Clicked";
    case AnalyticsAdAction::Show: return "Show";
    case AnalyticsAdAction::FailedShow: return "FailedShow";
    case AnalyticsAdAction::RewardReceived: return "RewardReceived";
    case AnalyticsAdAction::Request: return "Request";
    case AnalyticsAdAction::Loaded: return "Loaded";
    default: return "Undefined";
  }
}

const char* ToString(AnalyticsAdType type) {
  switch (type) {
    case AnalyticsAdType::Video: return "Video";
    case AnalyticsAdType::RewardedVideo: return "RewardedVideo";
    case AnalyticsAdType::Playable: return "Playable";
    case AnalyticsAdType::Interstitial: return "Interstitial";
    case AnalyticsAdType::OfferWall: return "OfferWall";
    case AnalyticsAdType::Banner: return "Banner";
    default: return "Undefined";
  }
}

const char* ToString(AnalyticsProgressionStatus status) {
  switch (status) {
    case AnalyticsProgressionStatus::Start: return "Start";
    case AnalyticsProgressionStatus::Complete: return "Complete";
    case AnalyticsProgressionStatus::Fail: return "Fail";
    default: return "Undefined";
  }
}

AnalyticsService::AnalyticsService(Engine& engine) : engine_(engine) {}

void AnalyticsService::Initialize() {
  if (requested_) {
    engine_.log().Write(LogLevel::Warning, "Analytics: Initialize called twice; the first call stands");
    return;
  }
  // The latency is read now, but initializeSucceeds only when the answer falls due, so the outcome
  // can still be changed in between. With a latency of 0.1, a call at 5.0 s is answered by the
  // first update at or after 5.1 s.
  requested_ = true;
  answerAt_ = engine_.time().realtimeSinceStartup + settings.initializeLatency;
}

void AnalyticsService::OnUpdate() {
  if (!requested_ || answered_ || engine_.time().realtimeSinceStartup < answerAt_) return;
  // Both flags are set before the listeners run, so a listener can send events from inside the
  // callback. A failed answer is final: requested_ stays set, so a second Initialize is turned
  // away.
  answered_ = true;
  initialized_ = settings.initializeSucceeds;
  onInitialize.Invoke(this, initialized_);
}

// An empty result means there is no usable data directory, and Write then skips the file.
std::string AnalyticsService::FilePath() const {
  const std::string& dir = engine_.application().dataPath;
  if (dir.empty() || !engine_.application().dataWritable) return {};
  return (std::filesystem::path(dir) / "analytics.jsonl").string();
}

void AnalyticsService::Write(AnalyticsRecord record) {
  // Early events are neither queued nor recorded, so the queries will not find them later.
  if (!initialized_) {
    engine_.log().Write(LogLevel::Warning, "Analytics: event dropped before the service started: " + record.name);
    return;
  }
  std::string path = settings.writeFile ? FilePath() : std::string();
  if (!path.empty()) {
    // Append mode keeps lines from earlier runs, and the stream closes at the end of this block,
    // so each line is handed over before the next event.
    std::ofstream out(path, std::ios::app);
    if (out) {
      out << record.line << '\n';
    } else if (!fileErrorLogged_) {
      // Only the message is limited to once; opening the file is tried again for each event.
      fileErrorLogged_ = true;
      engine_.log().Write(LogLevel::Error, "Analytics: cannot write " + path + "; events are kept in memory only");
    }
  }
  records_.push_back(std::move(record));
}

// The JSON library's default object sorts its keys, so the order of fields in a line is
// alphabetical, not the order of assignment.
static nlohmann::json Stamp(Engine& engine, const char* kind) {
  return nlohmann::json{{"kind", kind},
                        {"time", engine.clock().Now(engine.time().realtimeSinceStartup).ToString()},
                        {"sinceStart", engine.time().realtimeSinceStartup}};
}

void AnalyticsService::NewDesignEvent(const std::string& eventName) {
  auto j = Stamp(engine_, "design");
  j["event"] = eventName;
  Write({"design", eventName, std::nullopt, j.dump()});
}

void AnalyticsService::NewDesignEvent(const std::string& eventName, float eventValue) {
  auto j = Stamp(engine_, "design");
  j["event"] = eventName;
  j["value"] = eventValue;
  Write({"design", eventName, eventValue, j.dump()});
}

// Only the placement is kept as the record's name; action, type and SDK name can be read back only
// from the JSON line.
void AnalyticsService::NewAdEvent(AnalyticsAdAction action, AnalyticsAdType type, const std::string& sdkName,
                                  const std::string& placement) {
  auto j = Stamp(engine_, "ad");
  j["action"] = ToString(action);
  j["type"] = ToString(type);
  j["sdk"] = sdkName;
  j["placement"] = placement;
  Write({"ad", placement, std::nullopt, j.dump()});
}

void AnalyticsService::NewProgressionEvent(AnalyticsProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02, const std::string& progression03,
                                           int score) {
  auto j = Stamp(engine_, "progression");
  j["status"] = ToString(status);
  j["progression01"] = progression01;
  j["progression02"] = progression02;
  j["progression03"] = progression03;
  j["score"] = score;
  // The float copy is exact for scores up to 16,777,216 in size; the JSON line keeps the full
  // integer.
  Write({"progression", progression01, static_cast<float>(score), j.dump()});
}

bool AnalyticsService::HasDesignEvent(const std::string& name) const {
  for (auto& r : records_)
    if (r.kind == "design" && r.name == name) return true;
  return false;
}

int AnalyticsService::CountDesignEvents(const std::string& prefix) const {
  int n = 0;
  // rfind starting at 0 can match only at the beginning. The prefix "Level1" also counts
  // "Level10", and an empty prefix counts every design event.
  for (auto& r : records_)
    if (r.kind == "design" && r.name.rfind(prefix, 0) == 0) ++n;
  return n;
}

}  // namespace engine
