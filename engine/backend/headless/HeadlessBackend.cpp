/*
 * Gives the engine a screen of the configured size, with a safe area covering all of it, and a
 * fixed frame delta in place of measured time.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include "engine/core/Engine.h"

namespace engine {

void HeadlessBackend::PrepareScreen(Engine& engine) {
  auto& s = engine.screen();
  s.width = settings_.screenWidth;
  s.height = settings_.screenHeight;
  s.safeArea = Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
}

double HeadlessBackend::BeginFrame(Engine& engine) {
  // Done once, so a screen size changed later is not overwritten every frame.
  if (!screenSet_) {
    screenSet_ = true;
    auto& s = engine.screen();
    s.width = settings_.screenWidth;
    s.height = settings_.screenHeight;
    s.safeArea = Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
  }
  return settings_.frameDelta;
}

std::unique_ptr<Engine> MakeHeadlessEngine(HeadlessSettings settings, uint32_t seed) {
  auto e = std::make_unique<Engine>(std::make_unique<HeadlessBackend>(settings), EngineSettings{seed, false});
  // Lets callers read the screen size before the first frame runs.
  auto& s = e->screen();
  s.width = settings.screenWidth;
  s.height = settings.screenHeight;
  s.safeArea = Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
  return e;
}

}  // namespace engine
