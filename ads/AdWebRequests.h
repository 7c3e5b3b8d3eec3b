#pragma once
// The web requests of the advertisement code, driven once per frame (at the start of
// the frame) so no request ever blocks the game. A routine sends, then waits with
// co_await WaitUntil on IsDone(); dropping the request (the routine was stopped)
// aborts the transfer.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/web/WebRequestManager.h"

class AdWebRequests final : public engine::EngineSystem {
 public:
  explicit AdWebRequests(engine::Engine&);
  int Order() const override { return -800; }
  void OnFrameBegin() override { manager_.Poll(); }
  engine::WebRequestManager& manager() { return manager_; }

 private:
  engine::WebRequestManager manager_;
};
