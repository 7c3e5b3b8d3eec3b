/*
 * Builds the engine the advertisement tests run on, with the clock set to a given day and ad
 * delays of two seconds or less, so that loads and videos finish within a few frames' worth of
 * waiting. Reports go to the caller's vector when one is passed.
 */
#pragma once
// Shared set-up of the advertisement tests: a headless engine on an ordinary day, fast
// stand-ins, recorded analytics reports, and a tap helper.
#include <string>
#include <vector>

#include "ads/AdReports.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/sdk/ads/AdSdkSystem.h"

struct RecordedReport {
  AdAction action;
  AdEventType type;
  std::string sdk;
  std::string description;
  bool operator==(const RecordedReport&) const = default;
};

// The sink keeps the raw pointer, so the vector must outlive the engine. With null no sink is
// installed.
inline std::unique_ptr<engine::Engine> MakeAdsEngine(std::vector<RecordedReport>* reports,
                                                     engine::DateTime day = {2024, 5, 1, 12, 0, 0}) {
  auto eng = engine::MakeHeadlessEngine();
  eng->log().SetEchoToStderr(false);
  engine::Clock::Set(day);
  engine::AdSdkSettings s;
  s.loadLatencySeconds = 0.2;
  s.initLatencySeconds = 0.05;
  s.rewardedSeconds = 1;
  s.videoSeconds = 2;
  s.videoSkipAfterSeconds = 1;
  engine::AdSdk().Configure(s);
  if (reports)
    eng->System<AdReportSink>().sink = [reports](AdAction a, AdEventType t, const std::string& sdk, const std::string& d) {
      reports->push_back({a, t, sdk, d});
    };
  return eng;
}

// Press and release fall in separate frames, so the interface sees a full click; the call
// therefore advances the engine by two steps.
inline void TapAt(engine::Engine& eng, engine::Vector2 p) {
  auto& in = eng.System<engine::InputState>();
  in.PointerDown(0, p);
  eng.Step();
  in.PointerUp(0, p);
  eng.Step();
}
