/*
 * Reads and adjusts the current engine's clock. Time and delta switch to their fixed-step values
 * while inFixedStep is set, so the same script code works in both kinds of update.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine::Time {

namespace {
TimeState& T() { return Engine::Get().time(); }
}  // namespace

float time() {
  auto& t = T();
  return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float deltaTime() {
  auto& t = T();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() { return T().unscaledDeltaTime; }
float unscaledTime() { return static_cast<float>(T().unscaledTime); }
float realtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
float smoothDeltaTime() { return T().smoothDeltaTime; }
float fixedDeltaTime() { return T().fixedDeltaTime; }
float fixedTime() { return static_cast<float>(T().fixedTime); }
float timeSinceLevelLoad() {
  auto& t = T();
  // Subtracted as doubles and narrowed afterwards, which keeps small differences precise in long
  // sessions.
  return static_cast<float>(t.time - t.timeSinceLevelLoadStart);
}
float timeScale() { return T().timeScale; }
void SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
void SetFixedDeltaTime(float dt) {
  // A step of 0.0001 or less is ignored and the old one stays.
  if (dt > 0.0001f) T().fixedDeltaTime = dt;
}
int frameCount() { return T().frameCount; }

}  // namespace engine::Time
