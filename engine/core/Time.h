#pragma once
// Game time. Scaled time and delta follow the time scale (0 pauses fixed steps, scaled
// waits and invokes); unscaled and real time do not. Inside FixedUpdate, deltaTime is
// the fixed delta.
namespace engine {

struct TimeState {
  double time = 0;               // scaled seconds since start
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  double timeSinceLevelLoadStart = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float smoothDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int frameCount = 0;
  bool inFixedStep = false;
};

namespace Time {
float time();
float deltaTime();
float unscaledDeltaTime();
float unscaledTime();
float realtimeSinceStartup();
float smoothDeltaTime();
float fixedDeltaTime();
float fixedTime();
float timeSinceLevelLoad();
float timeScale();
void SetTimeScale(float scale);
void SetFixedDeltaTime(float dt);
int frameCount();
}  // namespace Time

}  // namespace engine
