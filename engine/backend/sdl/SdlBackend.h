#pragma once
// The desktop backend: an SDL2 window with an OpenGL 3.3 core context, the real clock,
// and the mouse, touch, keyboard and gamepad read into the engine's InputState.
//
// Mouse: the left button is touch 0 (finger id 0); the right and middle buttons are
// mouse buttons 1 and 2. Touch screens: each SDL finger becomes a touch with its own
// id (from 1 up, so it never collides with the mouse's 0). Keys: Escape is the phone's
// back key. A gamepad's left stick and d-pad drive the axes "Horizontal" and
// "Vertical"; its A, B, X, Y and right shoulder are the buttons "Action1" .. "Action5"
// (also reachable as KeyCode::JoystickButton0..4). Losing the window's focus pauses
// the application (OnApplicationPause) and regaining it resumes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Backend.h"

namespace engine {

struct SdlBackendSettings {
  std::string title = "Dino";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  // Hidden windows still render (tests under Xvfb).
  bool hidden = false;
  // Frames a second when vsync is off or unavailable; <= 0 runs unthrottled.
  int maxFrameRate = 60;
  // Longest frame the clock reports, so a stall (a dragged window) does not make the
  // game jump.
  double maxFrameDelta = 0.25;
};

// Parses "1280x720" (also "1280X720"); false for anything else or sizes outside
// 64..16384.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Whether SDL can open a window here (a display, or SDL_VIDEODRIVER naming a driver
// with OpenGL). `why` says what is missing.
bool DisplayAvailable(std::string* why = nullptr);

class SdlBackend final : public Backend {
 public:
  // Opens the window and the GL context; null, with the reason in `error`, on failure.
  static std::unique_ptr<SdlBackend> Create(const SdlBackendSettings& settings, std::string* error = nullptr);
  ~SdlBackend() override;

  bool IsHeadless() const override { return false; }
  void PrepareScreen(Engine& engine) override;
  double BeginFrame(Engine& engine) override;
  void PollInput(Engine& engine) override;
  void Present(Engine& engine) override;
  bool QuitRequested() const override { return quit_; }

  int drawableWidth() const;
  int drawableHeight() const;
  const SdlBackendSettings& settings() const { return settings_; }
  void SetTitle(const std::string& title);

  struct Impl;

 private:
  explicit SdlBackend(SdlBackendSettings settings);
  SdlBackendSettings settings_;
  std::unique_ptr<Impl> impl_;
  bool quit_ = false;
};

}  // namespace engine
