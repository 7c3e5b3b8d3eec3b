#pragma once
// Facades over the current engine's application and screen state, in the spelling the
// game code uses.
#include <string>

#include "engine/core/Math.h"

namespace engine {

namespace Application {
const std::string& identifier();
// The folder the game writes to (preferences, logs, screenshots, caches).
const std::string& persistentDataPath();
int targetFrameRate();
void SetTargetFrameRate(int fps);
bool isFocused();
void Quit();
// Keeps the screen from dimming and sleeping while set, as scenes that are watched more
// than touched ask for.
void SetKeepScreenOn(bool on);
bool keepScreenOn();
const std::string& platform();
}  // namespace Application

namespace Screen {
int width();
int height();
float dpi();
Rect safeArea();
}  // namespace Screen

}  // namespace engine
