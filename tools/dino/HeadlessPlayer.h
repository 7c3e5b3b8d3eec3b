#pragma once
// A headless run without a script has nobody to close a full-screen advertisement, so
// this stands in for the player: it closes a test ad page or a house ad a few seconds
// after it came up (skipping videos, leaving rewarded ads unwatched), as most players do.
#include "engine/core/Engine.h"

class HeadlessPlayer final : public engine::EngineSystem {
 public:
  explicit HeadlessPlayer(engine::Engine& engine) : engine_(engine) {}
  double patienceSeconds = 3.0;
  void OnUpdate() override;
  int closedAds() const { return closed_; }

 private:
  engine::Engine& engine_;
  double shownSince_ = -1;
  int closed_ = 0;
};
