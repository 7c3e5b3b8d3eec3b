#pragma once
// Touches, mouse and keys. Backends feed raw pointer and key events into the current
// engine's InputState at the start of a frame; the game reads this frame's state
// through the Input facade. Positions are screen pixels with the origin at the bottom
// left.
//
// One rule for pointers, whatever the device, so game code may read either API:
// - Touches feed the pointer (mouse) API as a phone's engine does: the first finger
//   down while no pointer press is held is the pointer. Its press is mouse button 0
//   going down, its moves are mousePosition, its release or cancel is button 0 going
//   up. Other fingers are touches only.
// - The mouse feeds touch 0 on the desktop (mouseIsTouch): the left button pressed,
//   dragged and released is touch 0 through its phases.
// Backends therefore hand over each device once, raw: touches as PointerDown/Move/Up
// (ids from 1 up; scripts may use 0), the mouse as MouseMove/MouseButton; they never
// echo one into the other.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 rawPosition;
  Vector2 deltaPosition;
  float deltaTime = 0;
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
  None, Escape, Backspace, Return, Space, Tab, LeftControl, RightControl, LeftShift, RightShift,
  LeftAlt, UpArrow, DownArrow, LeftArrow, RightArrow,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0, Mouse1, Mouse2,
  JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
  JoystickButton5, JoystickButton6, JoystickButton7,
  Count
};
// "escape", "left-control" / "leftcontrol", "e", "left", "up", ...; KeyCode::None when unknown.
KeyCode KeyCodeFromName(const std::string& name);
const char* KeyCodeName(KeyCode key);

class InputState final : public EngineSystem {
 public:
  explicit InputState(Engine& engine) : engine_(engine) {}
  int Order() const override { return -1000; }

  // Raw events from a backend, applied in order when the frame begins.
  void PointerDown(int fingerId, Vector2 position);
  void PointerMove(int fingerId, Vector2 position);
  void PointerUp(int fingerId, Vector2 position);
  void PointerCancel(int fingerId);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  void Scroll(Vector2 delta);
  void TextInput(const std::string& utf8);
  void MouseMove(Vector2 position);
  void MouseButton(int button, bool down, Vector2 position);

  // Frame state.
  void OnFrameBegin() override;
  const std::vector<Touch>& touches() const { return touches_; }
  bool GetKey(KeyCode k) const { return keys_[Index(k)]; }
  bool GetKeyDown(KeyCode k) const { return down_[Index(k)]; }
  bool GetKeyUp(KeyCode k) const { return up_[Index(k)]; }
  Vector2 mousePosition() const { return mouse_; }
  // Where the mouse device itself last was, leaving out the pointer moves of fingers
  // (hover belongs to a real mouse).
  Vector2 deviceMousePosition() const { return deviceMouse_; }
  Vector2 mouseScrollDelta() const { return scroll_; }
  const std::string& inputString() const { return text_; }
  bool anyKey() const;
  bool anyKeyDown() const;

  // Set by the UI's event system: whether a finger is over an interface element.
  std::function<bool(int fingerId)> pointerOverUI;
  // Layers drawn over the game (a full-screen advertisement, a banner strip) take the
  // touches that begin inside them: such a touch, for its whole life, is left out of
  // touches() and handed to CapturedTouches(id) instead, its mouse-button presses are
  // hidden from the game, and IsPointerOverUI answers true for it. Hooks with a higher
  // priority are asked first; `hit` gets the screen position of a new touch.
  int AddPointerCapture(int priority, std::function<bool(Vector2 position)> hit, std::string what = "an overlay");
  // What would take a touch beginning at `position` now ("an advertisement"); empty when
  // the touch would reach the game.
  std::string CaptureAt(Vector2 position) const;
  void RemovePointerCapture(int id);
  std::vector<Touch> CapturedTouches(int captureId) const;
  bool IsFingerCaptured(int fingerId) const;
  // The back key (Escape) goes to what is on top first, as a phone's does: a layer over
  // the game (a full-screen advertisement, the system share sheet) registers a handler;
  // when the key goes down, handlers are asked from the highest priority down, and the
  // first that answers true has used it: the game then reads no Escape press this frame.
  int AddBackHandler(int priority, std::function<bool()> handle);
  void RemoveBackHandler(int id);
  // Desktop touch simulation: the left button drives touch 0.
  bool mouseIsTouch = true;
  // When false (a player switched touch controls off), touches still arrive but the
  // game's touch controls ignore them; the walk scene's control switch sets it.
  bool touchControlsEnabled = true;
  // Virtual axes written by on-screen sticks and gamepads ("Horizontal", "Vertical").
  void SetAxis(const std::string& name, float value);
  float GetAxis(const std::string& name) const;
  void SetButton(const std::string& name, bool down);
  bool GetButton(const std::string& name) const;
  bool GetButtonDown(const std::string& name) const;
  bool GetButtonUp(const std::string& name) const;

 private:
  static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
  struct RawEvent {
    enum Kind { Down, Move, Up, Cancel, KeyDown, KeyUp, Scroll, Text, MouseMove, MouseButton } kind = Down;
    int id = 0;
    Vector2 pos;
    KeyCode key = KeyCode::None;
    std::string text;
    bool flag = false;
  };
  static RawEvent Raw(RawEvent::Kind kind, int id = 0, Vector2 pos = {}, KeyCode key = KeyCode::None,
                      std::string text = {});
  struct Finger {
    int id;
    Vector2 position;
    Vector2 lastPosition;
    Vector2 frameStart;
    bool began = false;
    bool ended = false;
    bool cancelled = false;
    int captureId = 0;
    bool drivesMouse = false;  // this finger is the pointer (see the rule above)
  };
  struct Capture {
    int id;
    int priority;
    std::function<bool(Vector2)> hit;
    std::string what;
  };
  struct Button {
    std::string name;
    bool held = false, down = false, up = false, pendingDown = false, pendingUp = false;
  };
  Engine& engine_;
  std::vector<RawEvent> raw_;
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  std::vector<std::pair<int, Touch>> captured_;
  std::vector<Capture> captures_;
  struct BackHandler {
    int id;
    int priority;
    std::function<bool()> handle;
  };
  std::vector<BackHandler> backHandlers_;
  int nextCaptureId_ = 1;
  std::array<bool, static_cast<size_t>(KeyCode::Count)> keys_{}, down_{}, up_{};
  Vector2 mouse_, deviceMouse_, scroll_;
  std::string text_;
  std::vector<std::pair<std::string, float>> axes_;
  std::vector<Button> buttons_;
};

namespace Input {
int touchCount();
// The i-th touch of this frame; a default touch (with an error logged) when out of range.
Touch GetTouch(int index);
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vector3 mousePosition();
Vector2 mouseScrollDelta();
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
bool anyKey();
bool anyKeyDown();
const std::string& inputString();
float GetAxis(const std::string& name);
bool GetButton(const std::string& name);
bool GetButtonDown(const std::string& name);
bool GetButtonUp(const std::string& name);
// Whether the finger (or the mouse, -1) is over an interface element.
bool IsPointerOverUI(int fingerId);
InputState& State();
}  // namespace Input

}  // namespace engine
