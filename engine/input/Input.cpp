/*
 * Turns queued device events into one frame of touch, mouse and key state and answers queries
 * about it. The event methods only append to raw_; OnFrameBegin clears the last frame's edges,
 * applies the queue in order, and requeues releases that would hide their own press. It then
 * offers an Escape press to the back handlers and sorts fingers into touches_ for the game and
 * captured_ for overlays. Touch, mouse and key queries between frames read that settled snapshot,
 * while axes and a button's held flag change as soon as they are set.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
struct KeyName {
  const char* name;
  KeyCode key;
};
// Names must be lower case without separators, the form KeyCodeFromName folds its input to, or
// they can never match. Where rows share a key, KeyCodeName returns the first, so moving "back"
// above "escape" would change the name given for Escape.
const KeyName kKeyNames[] = {
    {"escape", KeyCode::Escape},       {"back", KeyCode::Escape},          {"backspace", KeyCode::Backspace},
    {"return", KeyCode::Return},       {"enter", KeyCode::Return},         {"space", KeyCode::Space},
    {"tab", KeyCode::Tab},             {"leftcontrol", KeyCode::LeftControl}, {"ctrl", KeyCode::LeftControl},
    {"rightcontrol", KeyCode::RightControl}, {"leftshift", KeyCode::LeftShift}, {"shift", KeyCode::LeftShift},
    {"rightshift", KeyCode::RightShift}, {"leftalt", KeyCode::LeftAlt},   {"alt", KeyCode::LeftAlt},
    {"up", KeyCode::UpArrow},          {"uparrow", KeyCode::UpArrow},      {"down", KeyCode::DownArrow},
    {"downarrow", KeyCode::DownArrow}, {"left", KeyCode::LeftArrow},       {"leftarrow", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},    {"rightarrow", KeyCode::RightArrow},
    {"f1", KeyCode::F1}, {"f2", KeyCode::F2}, {"f3", KeyCode::F3}, {"f4", KeyCode::F4}, {"f5", KeyCode::F5},
    {"f6", KeyCode::F6}, {"f7", KeyCode::F7}, {"f8", KeyCode::F8}, {"f9", KeyCode::F9}, {"f10", KeyCode::F10},
    {"f11", KeyCode::F11}, {"f12", KeyCode::F12},
    {"mouse0", KeyCode::Mouse0}, {"mouse1", KeyCode::Mouse1}, {"mouse2", KeyCode::Mouse2},
};
}  // namespace

// Folds case and drops dashes, underscores and spaces before matching, so "Left-Control" is looked
// up as "leftcontrol".
KeyCode KeyCodeFromName(const std::string& raw) {
  std::string n;
  for (char c : raw)
    if (c != '-' && c != '_' && c != ' ') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Letters and digits are computed, not listed, which relies on A to Z and Alpha0 to Alpha9 being
  // consecutive in KeyCode: "e" is A + 4, "7" is Alpha0 + 7.
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (n[0] - '0'));
  for (auto& k : kKeyNames)
    if (n == k.name) return k.key;
  return KeyCode::None;
}

const char* KeyCodeName(KeyCode key) {
  for (auto& k : kKeyNames)
    if (k.key == key) return k.name;
  return "key";
}

InputState::RawEvent InputState::Raw(RawEvent::Kind kind, int id, Vector2 pos, KeyCode key, std::string text) {
  RawEvent e;
  e.kind = kind;
  e.id = id;
  e.pos = pos;
  e.key = key;
  e.text = std::move(text);
  return e;
}

void InputState::PointerDown(int id, Vector2 p) { raw_.push_back(Raw(RawEvent::Down, id, p)); }
void InputState::PointerMove(int id, Vector2 p) { raw_.push_back(Raw(RawEvent::Move, id, p)); }
void InputState::PointerUp(int id, Vector2 p) { raw_.push_back(Raw(RawEvent::Up, id, p)); }
void InputState::PointerCancel(int id) { raw_.push_back(Raw(RawEvent::Cancel, id)); }
void InputState::KeyDown(KeyCode k) { raw_.push_back(Raw(RawEvent::KeyDown, 0, {}, k)); }
void InputState::KeyUp(KeyCode k) { raw_.push_back(Raw(RawEvent::KeyUp, 0, {}, k)); }
void InputState::Scroll(Vector2 d) { raw_.push_back(Raw(RawEvent::Scroll, 0, d)); }
void InputState::TextInput(const std::string& t) { raw_.push_back(Raw(RawEvent::Text, 0, {}, KeyCode::None, t)); }
void InputState::MouseMove(Vector2 p) { raw_.push_back(Raw(RawEvent::MouseMove, 0, p)); }
// The button number travels in id, and flag tells a press from a release.
void InputState::MouseButton(int button, bool down, Vector2 p) {
  RawEvent e = Raw(RawEvent::MouseButton, button, p);
  e.flag = down;
  raw_.push_back(e);
}

void InputState::OnFrameBegin() {
  // Fingers that ended last frame were kept so that their final phase could be reported; they go
  // now.
  std::erase_if(fingers_, [](const Finger& f) { return f.ended || f.cancelled; });
  down_.fill(false);
  up_.fill(false);
  scroll_ = {};
  text_.clear();
  // SetButton may run at any time between frames, so its edges are held as pending and shown here
  // for exactly one frame.
  for (auto& b : buttons_) {
    b.down = b.pendingDown;
    b.up = b.pendingUp;
    b.pendingDown = b.pendingUp = false;
  }
  for (auto& f : fingers_) {
    // Movement is measured from here, so several moves in one frame add up to a single delta.
    f.frameStart = f.position;
    f.began = false;
  }

  // A press and release inside one frame would never show its Began phase; such
  // releases (and key releases) wait for the next frame.
  std::vector<RawEvent> deferred;
  auto events = std::move(raw_);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
  raw_.clear();
  // Skips finished fingers so an id can be reused at once: an up and then a down of finger 1 in
  // one frame leaves the ended entry and adds a new one.
  auto finger = [this](int id) -> Finger* {
    for (auto& f : fingers_)
      if (f.id == id && !f.ended && !f.cancelled) return &f;
    return nullptr;
  };
  auto mouseKey = Index(KeyCode::Mouse0);
  auto fingerDrivesMouse = [this]() {
    return std::any_of(fingers_.begin(), fingers_.end(),
                       [](const Finger& f) { return f.drivesMouse && !f.ended && !f.cancelled; });
  };
  auto down = [&](int id, Vector2 p, bool fromMouse) {
    // A second down for a finger already on the screen only moves it; it does not begin again.
    if (Finger* f = finger(id)) {
      f->position = p;
      return;
    }
    Finger f{id, p, p, p, true, false, false};
    f.drivesMouse = fromMouse;
    // A touch screen's first finger is the pointer, as a phone's engine reports it:
    // code that reads the mouse sees its press, its moves and its release.
    if (!fromMouse && !keys_[mouseKey] && !fingerDrivesMouse()) {
      f.drivesMouse = true;
      keys_[mouseKey] = true;
      down_[mouseKey] = true;
      mouse_ = p;
    }
    fingers_.push_back(f);
  };
  // Does nothing if button 0 is already up, so the release edge is not raised for a press that is
  // over.
  auto releaseMouseOf = [&](const Finger& f) {
    if (!f.drivesMouse || !keys_[mouseKey]) return;
    keys_[mouseKey] = false;
    up_[mouseKey] = true;
    mouse_ = f.position;
  };
  auto up = [&](const RawEvent& e) {
    Finger* f = finger(e.id);
    if (!f) return;
    // With a down and an up of finger 3 in one batch, this frame reports Began and the requeued up
    // gives Ended in the next, once began has been cleared.
    if (f->began) {
      deferred.push_back(e);
      return;
    }
    f->position = e.pos;
    f->ended = true;
    releaseMouseOf(*f);
  };
  // Set once a mouse release is put off. For press, release, press, release in one batch, frame
  // one shows the first press, frame two its release and the second press, and frame three the
  // last release.
  bool deferRest = false;
  for (auto& e : events) {
    if (deferRest) {
      deferred.push_back(e);
      continue;
    }
    switch (e.kind) {
      case RawEvent::Down: down(e.id, e.pos, false); break;
      case RawEvent::Move:
        if (Finger* f = finger(e.id)) {
          f->position = e.pos;
          if (f->drivesMouse) mouse_ = e.pos;
        }
        break;
      case RawEvent::Up: up(e); break;
      case RawEvent::Cancel:
        if (Finger* f = finger(e.id)) {
          f->cancelled = true;
          releaseMouseOf(*f);
        }
        break;
      case RawEvent::KeyDown:
        // Repeated key-down events for a held key raise no new edge.
        if (!keys_[Index(e.key)]) {
          keys_[Index(e.key)] = true;
          down_[Index(e.key)] = true;
        }
        break;
      case RawEvent::KeyUp:
        // A key pressed in this same frame keeps its release for the next one; a release of a key
        // that is not held is ignored.
        if (down_[Index(e.key)]) {
          deferred.push_back(e);
        } else if (keys_[Index(e.key)]) {
          keys_[Index(e.key)] = false;
          up_[Index(e.key)] = true;
        }
        break;
      case RawEvent::Scroll: scroll_ += e.pos; break;
      case RawEvent::Text: text_ += e.text; break;
      case RawEvent::MouseMove:
        mouse_ = deviceMouse_ = e.pos;
        if (mouseIsTouch && keys_[Index(KeyCode::Mouse0)])
          if (Finger* f = finger(0)) f->position = e.pos;
        break;
      case RawEvent::MouseButton: {
        // Buttons outside 0 to 2 are clamped, so button 4 counts as Mouse2.
        KeyCode k = static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + std::clamp(e.id, 0, 2));
        mouse_ = deviceMouse_ = e.pos;
        if (e.flag) {
          if (!keys_[Index(k)]) {
            keys_[Index(k)] = true;
            down_[Index(k)] = true;
          }
          // The mouse button state is already set above, so the finger is added with fromMouse
          // true to keep down() from claiming the pointer again.
          if (e.id == 0 && mouseIsTouch) down(0, e.pos, true);
        } else {
          if (down_[Index(k)]) {
            // Keep the release and everything after it for the next frame, in order.
            deferred.push_back(e);
            deferRest = true;
            break;
          }
          keys_[Index(k)] = false;
          up_[Index(k)] = true;
          if (e.id == 0 && mouseIsTouch) {
            if (Finger* f = finger(0)) {
              f->position = e.pos;
              f->ended = true;
            }
          }
        }
        break;
      }
    }
  }
  // Restored before the back handlers run, so that events a handler queues land behind the
  // deferred ones instead of being overwritten.
  raw_ = std::move(deferred);

  if (down_[Index(KeyCode::Escape)]) {
    // Handlers sit in descending priority, so the first to answer true is the topmost taker.
    // Because the loop walks a copy, a handler removed by an earlier one in the same pass is still
    // asked.
    auto handlers = backHandlers_;  // a handler may remove itself
    for (auto& h : handlers)
      if (h.handle && h.handle()) {
        // Only the press edge is hidden; the key still reads as held, and its release is reported
        // later.
        down_[Index(KeyCode::Escape)] = false;
        break;
      }
  }

  touches_.clear();
  captured_.clear();
  float dt = engine_.time().unscaledDeltaTime;
  for (auto& f : fingers_) {
    // The owner is chosen only in the frame a touch begins and then stays with the finger, even if
    // it slides off the overlay or the capture is removed. Zero means no owner, as ids start at 1.
    if (f.began && f.captureId == 0) {
      for (auto& c : captures_)
        if (c.hit && c.hit(f.position)) {
          f.captureId = c.id;
          break;
        }
    }
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    t.rawPosition = f.position;
    t.deltaTime = dt;
    // A new touch has no delta even if it moved within its first frame. Down at x 10, moved to 14:
    // position 14, delta 0; moved to 20 in the next frame: delta 6.
    t.deltaPosition = f.began ? Vector2{} : f.position - f.frameStart;
    // The order matters: an end or a cancel outranks movement, so a finger that moves and lifts in
    // one frame reports Ended.
    if (f.cancelled)
      t.phase = TouchPhase::Canceled;
    else if (f.ended)
      t.phase = TouchPhase::Ended;
    else if (f.began)
      t.phase = TouchPhase::Began;
    else
      t.phase = (t.deltaPosition.sqrMagnitude() > 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    if (f.captureId != 0) {
      captured_.emplace_back(f.captureId, t);
      // The pointer's finger is also the mouse: a captured press must not reach the game
      // as a click either.
      if (f.drivesMouse) {
        down_[Index(KeyCode::Mouse0)] = false;
        up_[Index(KeyCode::Mouse0)] = false;
      }
      continue;
    }
    touches_.push_back(t);
  }
}

// Inserts before the first lower priority, so equal priorities keep the order they were added in:
// adding 10 to a list of 10 and 5 gives 10, the new 10, then 5. Ids come from the same counter as
// the captures.
int InputState::AddBackHandler(int priority, std::function<bool()> handle) {
  int id = nextCaptureId_++;
  BackHandler h{id, priority, std::move(handle)};
  auto at = std::find_if(backHandlers_.begin(), backHandlers_.end(),
                         [&](const BackHandler& o) { return o.priority < priority; });
  backHandlers_.insert(at, std::move(h));
  return id;
}

void InputState::RemoveBackHandler(int id) {
  std::erase_if(backHandlers_, [id](const BackHandler& h) { return h.id == id; });
}

// Asks the hooks in the same order a beginning touch does, so it names the capture that would win.
std::string InputState::CaptureAt(Vector2 position) const {
  for (auto& c : captures_)
    if (c.hit && c.hit(position)) return c.what;
  return {};
}

int InputState::AddPointerCapture(int priority, std::function<bool(Vector2)> hit, std::string what) {
  int id = nextCaptureId_++;
  Capture c{id, priority, std::move(hit), std::move(what)};
  auto at = std::find_if(captures_.begin(), captures_.end(), [&](const Capture& o) { return o.priority < priority; });
  captures_.insert(at, std::move(c));
  return id;
}

void InputState::RemovePointerCapture(int id) {
  std::erase_if(captures_, [id](const Capture& c) { return c.id == id; });
}

std::vector<Touch> InputState::CapturedTouches(int captureId) const {
  std::vector<Touch> out;
  for (auto& [id, t] : captured_)
    if (id == captureId) out.push_back(t);
  return out;
}

// Still true during the frame the finger is released, since ended fingers are dropped only when
// the next frame begins.
bool InputState::IsFingerCaptured(int fingerId) const {
  for (auto& f : fingers_)
    if (f.id == fingerId && f.captureId != 0) return true;
  return false;
}

// Mouse buttons share the key array, so they count too.
bool InputState::anyKey() const {
  return std::any_of(keys_.begin(), keys_.end(), [](bool b) { return b; });
}
bool InputState::anyKeyDown() const {
  return std::any_of(down_.begin(), down_.end(), [](bool b) { return b; });
}

// A value stays until it is written again; no frame resets it, so a stick must write 0 when let
// go.
void InputState::SetAxis(const std::string& name, float value) {
  for (auto& a : axes_)
    if (a.first == name) {
      a.second = value;
      return;
    }
  axes_.emplace_back(name, value);
}
float InputState::GetAxis(const std::string& name) const {
  for (auto& a : axes_)
    if (a.first == name) return a.second;
  return 0;
}
void InputState::SetButton(const std::string& name, bool isDown) {
  Button* b = nullptr;
  for (auto& x : buttons_)
    if (x.name == name) b = &x;
  if (!b) {
    buttons_.push_back({name});
    b = &buttons_.back();
  }
  // Edges are raised only on a change from held, so setting the same value every frame is
  // harmless. A press and release between two frames leaves both edges pending, and both show in
  // the next frame.
  if (isDown && !b->held) b->pendingDown = true;
  if (!isDown && b->held) b->pendingUp = true;
  b->held = isDown;
}
bool InputState::GetButton(const std::string& name) const {
  // Counting down as well lets a button pressed and released between two frames read as pressed
  // for one frame.
  for (auto& b : buttons_)
    if (b.name == name) return b.held || b.down;
  return false;
}
bool InputState::GetButtonDown(const std::string& name) const {
  for (auto& b : buttons_)
    if (b.name == name) return b.down;
  return false;
}
bool InputState::GetButtonUp(const std::string& name) const {
  for (auto& b : buttons_)
    if (b.name == name) return b.up;
  return false;
}

namespace Input {
InputState& State() { return Engine::Get().System<InputState>(); }
int touchCount() { return static_cast<int>(State().touches().size()); }
Touch GetTouch(int index) {
  auto& t = State().touches();
  if (index < 0 || index >= static_cast<int>(t.size())) {
    // The default touch returned here looks like finger 0 in phase Began, so callers should
    // compare with touchCount() first.
    Log::Error("Input.GetTouch: index " + std::to_string(index) + " out of bounds");
    return {};
  }
  return t[static_cast<size_t>(index)];
}
static KeyCode MouseKey(int b) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + std::clamp(b, 0, 2)); }
bool GetMouseButton(int b) { return State().GetKey(MouseKey(b)); }
bool GetMouseButtonDown(int b) { return State().GetKeyDown(MouseKey(b)); }
bool GetMouseButtonUp(int b) { return State().GetKeyUp(MouseKey(b)); }
Vector3 mousePosition() {
  Vector2 p = State().mousePosition();
  return {p.x, p.y, 0};
}
Vector2 mouseScrollDelta() { return State().mouseScrollDelta(); }
bool GetKey(KeyCode k) { return State().GetKey(k); }
bool GetKeyDown(KeyCode k) { return State().GetKeyDown(k); }
bool GetKeyUp(KeyCode k) { return State().GetKeyUp(k); }
bool anyKey() { return State().anyKey(); }
bool anyKeyDown() { return State().anyKeyDown(); }
const std::string& inputString() { return State().inputString(); }
float GetAxis(const std::string& name) { return State().GetAxis(name); }
bool GetButton(const std::string& name) { return State().GetButton(name); }
bool GetButtonDown(const std::string& name) { return State().GetButtonDown(name); }
bool GetButtonUp(const std::string& name) { return State().GetButtonUp(name); }
bool IsPointerOverUI(int fingerId) {
  auto& s = State();
  // The mouse, -1, is checked as finger 0, the touch it drives; the UI hook below still gets the
  // id as passed.
  if (s.IsFingerCaptured(fingerId < 0 ? 0 : fingerId)) return true;
  return s.pointerOverUI ? s.pointerOverUI(fingerId) : false;
}
}  // namespace Input

}  // namespace engine
