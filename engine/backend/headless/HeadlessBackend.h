#pragma once
// The backend for tests, benchmarks and `dino --headless`: no window, no devices, and
// a simulated clock that advances by a fixed delta each frame.
#include <memory>

#include "engine/core/Backend.h"

namespace engine {

struct HeadlessSettings {
  double frameDelta = 1.0 / 60.0;
  int screenWidth = 1280;
  int screenHeight = 720;
};

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(HeadlessSettings settings = {}) : settings_(settings) {}
  bool IsHeadless() const override { return true; }
  void PrepareScreen(Engine& engine) override;
  double BeginFrame(Engine& engine) override;
  void SetFrameDelta(double dt) { settings_.frameDelta = dt; }
  double frameDelta() const { return settings_.frameDelta; }
  const HeadlessSettings& settings() const { return settings_; }

 private:
  HeadlessSettings settings_;
  bool screenSet_ = false;
};

// An engine on the headless backend, the usual start of a test.
std::unique_ptr<class Engine> MakeHeadlessEngine(HeadlessSettings settings = {}, uint32_t seed = 12345);

}  // namespace engine
