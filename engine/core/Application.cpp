/*
 * Forwards each call to the state held by the current engine. Engine::Get() is looked up on every
 * call and nothing is cached here, so results follow whichever engine is current. Strings come
 * back as references into that state.
 */
#include "engine/core/Application.h"

#include "engine/core/Engine.h"

namespace engine {

namespace Application {
const std::string& identifier() { return Engine::Get().application().identifier; }
const std::string& persistentDataPath() { return Engine::Get().application().dataPath; }
int targetFrameRate() { return Engine::Get().application().targetFrameRate; }
// Only stores the number, with no range applied here; it takes effect when something reads the
// state.
void SetTargetFrameRate(int fps) { Engine::Get().application().targetFrameRate = fps; }
bool isFocused() { return Engine::Get().application().isFocused; }
void Quit() { Engine::Get().Quit(); }
void SetKeepScreenOn(bool on) { Engine::Get().application().keepScreenOn = on; }
bool keepScreenOn() { return Engine::Get().application().keepScreenOn; }
const std::string& platform() { return Engine::Get().application().platform; }
}  // namespace Application

namespace Screen {
int width() { return Engine::Get().screen().width; }
int height() { return Engine::Get().screen().height; }
float dpi() { return Engine::Get().screen().dpi; }
Rect safeArea() { return Engine::Get().screen().safeArea; }
}  // namespace Screen

}  // namespace engine
