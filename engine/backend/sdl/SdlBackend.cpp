#include "engine/backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

// The window's GL context as the renderer sees it. The backend owns the window and the
// context; the renderer is gone before the backend is (the engine drops its systems
// first), so these raw handles never outlive them.
class SdlGlContext final : public GraphicsContext {
 public:
  SdlGlContext(SDL_Window* w, SDL_GLContext c) : window_(w), context_(c) {}
  bool MakeCurrent() override {
    if (SDL_GL_GetCurrentContext() == context_) return true;
    return SDL_GL_MakeCurrent(window_, context_) == 0;
  }
  int width() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
  }
  int height() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
  }
  std::string description() const override { return std::string("SDL window (") + SDL_GetCurrentVideoDriver() + ")"; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

KeyCode MapKey(SDL_Keycode k, SDL_Scancode sc) {
  if (sc == SDL_SCANCODE_AC_BACK) return KeyCode::Escape;  // a phone's back key
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
  }
}

int ActionIndex(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return 0;
    case SDL_CONTROLLER_BUTTON_B: return 1;
    case SDL_CONTROLLER_BUTTON_X: return 2;
    case SDL_CONTROLLER_BUTTON_Y: return 3;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 4;
    default: return -1;
  }
}

// Stick values with a dead zone, rescaled so just outside it reads near 0.
float StickValue(Sint16 raw) {
  constexpr float kDead = 0.2f;
  float v = std::clamp(raw / 32767.0f, -1.0f, 1.0f);
  float a = std::fabs(v);
  if (a < kDead) return 0;
  return std::copysign((a - kDead) / (1 - kDead), v);
}

}  // namespace

struct SdlBackend::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::shared_ptr<SdlGlContext> context;
  Engine* attachedTo = nullptr;
  Uint64 lastCounter = 0;
  bool vsyncActive = false;
  std::map<SDL_FingerID, int> fingers;  // SDL finger -> our touch id
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  float padX = 0, padY = 0;        // left stick
  float dpadX = 0, dpadY = 0;      // d-pad
  int screenSaverHeldOff = -1;     // -1: not set by us yet

  Vector2 ToScreen(Engine& e, float wx, float wy) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    float sx = e.screen().width / static_cast<float>(std::max(ww, 1));
    float sy = e.screen().height / static_cast<float>(std::max(wh, 1));
    return {wx * sx, e.screen().height - wy * sy};
  }
  int FingerId(SDL_FingerID f, bool create) {
    auto it = fingers.find(f);
    if (it != fingers.end()) return it->second;
    if (!create) return -1;
    // Lowest free id from 1 up: 0 is the mouse.
    int id = 1;
    for (bool taken = true; taken; ++id) {
      taken = false;
      for (auto& [k, v] : fingers)
        if (v == id) taken = true;
      if (!taken) break;
    }
    fingers[f] = id;
    return id;
  }
};

bool ParseWindowSize(const std::string& text, int& width, int& height) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
  };
  std::string a = text.substr(0, x), b = text.substr(x + 1);
  if (!digits(a) || !digits(b)) return false;
  int w = std::atoi(a.c_str()), h = std::atoi(b.c_str());
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

bool DisplayAvailable(std::string* why) {
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if (forced && std::string(forced) == "dummy") {
    if (why) *why = "SDL_VIDEODRIVER=dummy has no OpenGL";
    return false;
  }
  // Without a display server SDL still finds its offscreen driver, and a "window" there
  // is one nobody sees: only a driver asked for by name counts then.
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!(forced && *forced) && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    if (why) *why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  bool wasInit = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!wasInit && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = std::string("no display: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  bool ok = driver && std::string(driver) != "dummy" && SDL_GetNumVideoDisplays() > 0;
  if (!ok && why) *why = std::string("the video driver '") + (driver ? driver : "?") + "' has no display";
  if (!wasInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

SdlBackend::SdlBackend(SdlBackendSettings settings) : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {}

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendSettings& settings, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<SdlBackend> {
    if (error) *error = why;
    return nullptr;
  };
  // Touches arrive as touches; the mouse as the mouse. The engine's input rule turns
  // the first finger into the pointer and the mouse into touch 0 (engine/input/Input.h);
  // were SDL to echo each into the other as well, a tap would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // SDL holds off the screen saver for every window by default; the game asks for it
  // only in the scenes a player watches (the talking dinosaur, the island).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("SDL video: ") + SDL_GetError());
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning(std::string("SDL: no gamepad support: ") + SDL_GetError());

  // SDL video and the GL driver stay loaded for the life of the process (an extra
  // reference that is never dropped): otherwise closing the last window unloads the
  // driver, and the few hundred bytes Mesa keeps for the process then show up in leak
  // checks as coming from an unknown module rather than from the driver they belong to.
  // A second window later (tests) reuses them.
  if (SDL_GL_LoadLibrary(nullptr) != 0) return fail(std::string("OpenGL library: ") + SDL_GetError());

  std::unique_ptr<SdlBackend> b(new SdlBackend(settings));
  Impl& im = *b->impl_;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;

  // Desktop GL 3.3 core first; GLES 3.0 where that is all there is (phones).
  struct Profile {
    int mask, major, minor;
  };
  const Profile profiles[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
  std::string lastError;
  for (const Profile& p : profiles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, p.mask);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, p.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, p.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    im.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 settings.width, settings.height, flags);
    if (!im.window) {
      lastError = std::string("window: ") + SDL_GetError();
      continue;
    }
    im.gl = SDL_GL_CreateContext(im.window);
    if (im.gl) break;
    lastError = std::string("OpenGL context: ") + SDL_GetError();
    SDL_DestroyWindow(im.window);
    im.window = nullptr;
  }
  if (!im.gl) return fail(lastError);
  SDL_GL_MakeCurrent(im.window, im.gl);
  im.vsyncActive = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!settings.vsync) SDL_GL_SetSwapInterval(0);
  im.context = std::make_shared<SdlGlContext>(im.window, im.gl);
  SDL_StartTextInput();
  im.lastCounter = SDL_GetPerformanceCounter();
  return b;
}

SdlBackend::~SdlBackend() {
  if (!impl_) return;
  for (auto& [id, pad] : impl_->pads) SDL_GameControllerClose(pad);
  if (impl_->gl) SDL_GL_DeleteContext(impl_->gl);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  // Video (and the GL driver, see Create) stays up for the life of the process.
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int SdlBackend::drawableWidth() const { return impl_->context ? impl_->context->width() : 0; }
int SdlBackend::drawableHeight() const { return impl_->context ? impl_->context->height() : 0; }
void SdlBackend::SetTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

void SdlBackend::PrepareScreen(Engine& engine) {
  int w = drawableWidth(), h = drawableHeight();
  if (w > 0 && h > 0 && (engine.screen().width != w || engine.screen().height != h)) {
    engine.screen().width = w;
    engine.screen().height = h;
    engine.screen().safeArea = Rect{0, 0, static_cast<float>(w), static_cast<float>(h)};
  }
}

double SdlBackend::BeginFrame(Engine& engine) {
  Impl& im = *impl_;
  if (im.attachedTo != &engine) {
    engine.System<RenderSystem>().AttachContext(im.context);
    im.attachedTo = &engine;
  }
  PrepareScreen(engine);
  const int holdOff = engine.application().keepScreenOn ? 1 : 0;
  if (holdOff != im.screenSaverHeldOff) {
    if (holdOff) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
    im.screenSaverHeldOff = holdOff;
  }
  float ddpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(im.window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    engine.screen().dpi = ddpi;

  // Without vsync, pace the frames ourselves (the game's target rate wins when set).
  int fps = engine.application().targetFrameRate > 0 ? engine.application().targetFrameRate : settings_.maxFrameRate;
  double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  if (!im.vsyncActive && fps > 0) {
    double target = 1.0 / fps;
    for (;;) {
      double elapsed = (SDL_GetPerformanceCounter() - im.lastCounter) / freq;
      if (elapsed >= target) break;
      double left = target - elapsed;
      if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
    }
  }
  Uint64 now = SDL_GetPerformanceCounter();
  double dt = (now - im.lastCounter) / freq;
  im.lastCounter = now;
  return std::clamp(dt, 0.0, settings_.maxFrameDelta);
}

void SdlBackend::PollInput(Engine& engine) {
  Impl& im = *impl_;
  InputState& in = engine.System<InputState>();
  SDL_Event ev;
  bool stickChanged = false;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && engine.application().isFocused) {
          engine.application().isFocused = false;
          engine.SetApplicationPaused(true);
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !engine.application().isFocused) {
          engine.application().isFocused = true;
          engine.SetApplicationPaused(false);
        }
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        in.MouseMove(im.ToScreen(engine, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
                : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b < 0) break;
        in.MouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN,
                       im.ToScreen(engine, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
        break;
      }
      case SDL_MOUSEWHEEL: {
        float dir = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        in.Scroll({ev.wheel.x * dir, ev.wheel.y * dir});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are normalized with y down.
        Vector2 p{ev.tfinger.x * engine.screen().width, (1.0f - ev.tfinger.y) * engine.screen().height};
        if (ev.type == SDL_FINGERDOWN) {
          in.PointerDown(im.FingerId(ev.tfinger.fingerId, true), p);
        } else if (ev.type == SDL_FINGERMOTION) {
          int id = im.FingerId(ev.tfinger.fingerId, false);
          if (id >= 0) in.PointerMove(id, p);
        } else {
          int id = im.FingerId(ev.tfinger.fingerId, false);
          if (id >= 0) in.PointerUp(id, p);
          im.fingers.erase(ev.tfinger.fingerId);
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (ev.key.repeat) break;
        KeyCode k = MapKey(ev.key.keysym.sym, ev.key.keysym.scancode);
        if (k == KeyCode::None) break;
        if (ev.type == SDL_KEYDOWN) in.KeyDown(k);
        else in.KeyUp(k);
        break;
      }
      case SDL_TEXTINPUT: in.TextInput(ev.text.text); break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
          im.pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
          Log::Info(std::string("Gamepad connected: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = im.pads.find(ev.cdevice.which); it != im.pads.end()) {
          SDL_GameControllerClose(it->second);
          im.pads.erase(it);
          im.padX = im.padY = im.dpadX = im.dpadY = 0;
          stickChanged = true;
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
          im.padX = StickValue(ev.caxis.value);
          stickChanged = true;
        } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          im.padY = -StickValue(ev.caxis.value);  // SDL's y grows downwards
          stickChanged = true;
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
        Uint8 b = ev.cbutton.button;
        float v = down ? 1.0f : 0.0f;
        if (b == SDL_CONTROLLER_BUTTON_DPAD_LEFT) im.dpadX = -v, stickChanged = true;
        else if (b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) im.dpadX = v, stickChanged = true;
        else if (b == SDL_CONTROLLER_BUTTON_DPAD_UP) im.dpadY = v, stickChanged = true;
        else if (b == SDL_CONTROLLER_BUTTON_DPAD_DOWN) im.dpadY = -v, stickChanged = true;
        else if (b == SDL_CONTROLLER_BUTTON_BACK) down ? in.KeyDown(KeyCode::Escape) : in.KeyUp(KeyCode::Escape);
        else if (int a = ActionIndex(b); a >= 0) {
          in.SetButton("Action" + std::to_string(a + 1), down);
          KeyCode k = static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + a);
          down ? in.KeyDown(k) : in.KeyUp(k);
        }
        break;
      }
      default: break;
    }
  }
  // The axes are shared with the on-screen stick: write them only when the pad moved,
  // so an idle pad does not hold the stick at zero.
  if (stickChanged) {
    in.SetAxis("Horizontal", std::clamp(im.padX + im.dpadX, -1.0f, 1.0f));
    in.SetAxis("Vertical", std::clamp(im.padY + im.dpadY, -1.0f, 1.0f));
  }
}

void SdlBackend::Present(Engine& engine) {
  (void)engine;
  SDL_GL_SwapWindow(impl_->window);
}

}  // namespace engine
