// The desktop backend on SDL's offscreen video driver (set by the test environment):
// a real GL context through SDL, frames read back, and SDL events turned into the
// engine's input - mouse as touch 0, fingers as further touches, keys, wheel, gamepad,
// focus, quit. Events are pushed into SDL's queue, as the window system would.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {

// Hand-built SDL events go into SDL's queue, and the outcome is read back through Input, the
// application state or a captured frame. The fixture opens a hidden window, gives the backend to
// the engine, and has small helpers that fill in one event and queue it. A queued event shows up
// after the next eng->Step(), so tests push, step and then check that frame, since edges such as
// Began or GetKeyDown belong to a single frame. Two tests outside the fixture check size parsing
// and display detection without opening a window.
constexpr int kW = 320, kH = 240;

class SdlBackendTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the tests can use eng
  // without a null check. The closing Step means that a test's own first Step is already the
  // engine's second frame.
  void SetUp() override {
    std::string why;
    if (!DisplayAvailable(&why)) GTEST_SKIP() << why;
    SdlBackendSettings s;
    s.width = kW;
    s.height = kH;
    s.hidden = true;
    s.vsync = false;
    s.maxFrameRate = 0;
    std::string error;
    auto backend = SdlBackend::Create(s, &error);
    ASSERT_TRUE(backend) << error;
    sdl = backend.get();
    eng = std::make_unique<Engine>(std::move(backend));
    eng->Step();
  }
  // SDL copies the event into its queue, so callers may reuse and alter one event between pushes,
  // as the gamepad and focus tests do. SDL_PushEvent returns 1 when queued, 0 when filtered out
  // and a negative number on error. A failed ASSERT leaves this helper but not the calling test.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  // The relative fields xrel and yrel stay 0, so the touch delta a test sees has to come from the
  // difference between positions.
  void MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  // SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not as pixels
  // like the mouse.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  void Key(bool down, SDL_Keycode k) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    Push(e);
  }
  // The backend scales window coordinates to the drawable; the offscreen driver has
  // them equal, so the only change is the flip to a bottom-left origin.
  static Vector2 Screen(int x, int y) { return {static_cast<float>(x), static_cast<float>(kH - y)}; }

  std::unique_ptr<Engine> eng;
  SdlBackend* sdl = nullptr;
};

// Either case of the x separates the numbers, and both sides must be whole numbers within the
// accepted range: 10x10 is too small, 99999x720 too large. For rejected text the outputs are not
// checked.
TEST(SdlBackendSettingsTest, WindowSizeParsing) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  } cases[] = {{"1280x720", true, 1280, 720}, {"800X600", true, 800, 600}, {"x720", false, 0, 0},
               {"1280x", false, 0, 0},        {"12a0x720", false, 0, 0},   {"10x10", false, 0, 0},
               {"99999x720", false, 0, 0},    {"-5x720", false, 0, 0},     {"", false, 0, 0}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
  }
}

TEST(SdlBackendSettingsTest, DummyDriverHasNoDisplay) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // Copied before setenv, which may invalidate the pointer getenv returned. The old value is put
  // back, or the variable removed, because the other tests in this process read the same
  // environment.
  std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string why;
  EXPECT_FALSE(DisplayAvailable(&why));
  EXPECT_NE(why.find("dummy"), std::string::npos);
  if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
}

TEST_F(SdlBackendTest, RendersThroughTheWindowContext) {
  auto& rs = eng->System<RenderSystem>();
  ASSERT_TRUE(rs.hasContext());
  EXPECT_EQ(eng->screen().width, kW);
  EXPECT_EQ(eng->screen().height, kH);
  auto* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 0, -5});
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::blue();
  auto* cube = CreatePrimitive(PrimitiveType::Cube, "Cube", nullptr, Color::red());
  // Unlit, so the centre pixel can be compared with exact red whatever the lights do.
  cube->GetComponent<MeshRenderer>()->sharedMaterial()->lit = false;
  TexturePtr frame;
  // The capture has to be asked for before the Step that draws the frame. The callback fills the
  // local by reference within that Step, so frame must outlive it.
  rs.CaptureFrame([&](TexturePtr t) { frame = std::move(t); });
  eng->Step();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetPixel(kW / 2, kH / 2), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(frame->GetPixel(2, 2), (Color32{0, 0, 255, 255}));
}

TEST_F(SdlBackendTest, LeftMouseIsTouchZeroThroughItsPhases) {
  MouseButton(true, 100, 40);
  eng->Step();
  ASSERT_EQ(Input::touchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, Screen(100, 40));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));

  // In bottom-left coordinates the pointer goes from (100, 200) to (110, 190), which gives the
  // delta (10, -10).
  MouseMotion(110, 50);
  eng->Step();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.deltaPosition, (Vector2{10, -10})) << "down the window is down the screen";

  eng->Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

  // A lifted touch is still listed for the frame in which it ends, and is gone one Step later.
  MouseButton(false, 110, 50);
  eng->Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  eng->Step();
  EXPECT_EQ(Input::touchCount(), 0);

  // The right button is a mouse button, not a touch.
  MouseButton(true, 10, 10, SDL_BUTTON_RIGHT);
  eng->Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::touchCount(), 0);
}

// Ids 1 and 2 are given in order of arrival, whatever SDL's own ids are; 0 belongs to the mouse.
// Heights are flipped: 0.25 from the top of 240 is 180 from the bottom, while 0.5 stays at 120.
TEST_F(SdlBackendTest, FingersAreSeparateTouches) {
  Finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f);
  Finger(SDL_FINGERDOWN, 777, 0.75f, 0.25f);
  eng->Step();
  ASSERT_EQ(Input::touchCount(), 2);
  Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
  EXPECT_EQ(a.fingerId, 1);
  EXPECT_EQ(b.fingerId, 2);
  EXPECT_EQ(a.position, (Vector2{kW * 0.25f, kH * 0.5f}));
  EXPECT_EQ(b.position, (Vector2{kW * 0.75f, kH * 0.75f}));
  // The first finger is also the pointer, once.
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition().x, kW * 0.25f);
  Finger(SDL_FINGERMOTION, 777, 0.8f, 0.25f);
  Finger(SDL_FINGERUP, 501, 0.25f, 0.5f);
  eng->Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  eng->Step();
  ASSERT_EQ(Input::touchCount(), 1);
  // A new finger takes the lowest free id again.
  Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f);
  eng->Step();
  bool sawOne = false;
  // Looked up by id, since the position in the touch list need not follow the finger ids.
  for (int i = 0; i < Input::touchCount(); ++i)
    if (Input::GetTouch(i).fingerId == 1) sawOne = true;
  EXPECT_TRUE(sawOne);
}

TEST_F(SdlBackendTest, KeysWheelAndText) {
  Key(true, SDLK_ESCAPE);
  Key(true, SDLK_LCTRL);
  Key(true, SDLK_e);
  Key(true, SDLK_LEFT);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  Push(wheel);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Three letters and the terminator fit SDL's fixed text array; a longer string would have to be
  // checked against its size.
  std::strcpy(text.text.text, "Rex");
  Push(text);
  eng->Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::LeftControl));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
  EXPECT_TRUE(Input::GetKey(KeyCode::LeftArrow));
  EXPECT_EQ(Input::mouseScrollDelta().y, 2);
  EXPECT_EQ(Input::inputString(), "Rex");
  // Releasing one key must leave the others held, so Control is checked again after Escape goes
  // up.
  Key(false, SDLK_ESCAPE);
  eng->Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::LeftControl));
}

// Full deflection of 32767 reads as 1. SDL counts stick Y downwards, so -32767 becomes +1 on
// Vertical. Later 3000 / 32767, about 0.09, must read as exactly 0. The Y axis is still pushed at
// that point, so Horizontal is left to the on-screen stick independently of Vertical.
TEST_F(SdlBackendTest, GamepadDrivesTheAxesAndActionButtons) {
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = 32767;
  Push(axis);
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  axis.caxis.value = -32767;  // pushed up
  Push(axis);
  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Push(button);
  eng->Step();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 1, 1e-3f);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 1e-3f);
  EXPECT_TRUE(Input::GetButtonDown("Action1"));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton0));
  // Inside the dead zone reads as zero.
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = 3000;
  Push(axis);
  eng->Step();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  // An idle pad leaves the axes to the on-screen stick.
  eng->System<InputState>().SetAxis("Horizontal", -0.5f);
  eng->Step();
  EXPECT_EQ(Input::GetAxis("Horizontal"), -0.5f);
}

// Losing focus calls OnApplicationPause(true) and regaining it calls it with false. The exact list
// also shows that no further call came in between. Quit is merely a flag on the backend: Step
// still returns normally, and whoever runs the loop has to ask for it.
TEST_F(SdlBackendTest, FocusPausesAndQuitIsReported) {
  struct PauseWatcher : Behaviour {
    std::vector<bool> calls;
    void OnApplicationPause(bool p) override { calls.push_back(p); }
  };
  auto* w = GameObject::Create("W")->AddComponent<PauseWatcher>();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  eng->Step();
  EXPECT_FALSE(eng->application().isFocused);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(e);
  eng->Step();
  EXPECT_TRUE(eng->application().isFocused);
  EXPECT_EQ(w->calls, (std::vector<bool>{true, false}));
  EXPECT_FALSE(eng->backend().QuitRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  Push(q);
  eng->Step();
  EXPECT_TRUE(eng->backend().QuitRequested());
}

}  // namespace
