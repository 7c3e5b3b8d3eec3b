#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
enum Phase { kBegan, kMoved, kEnded, kCanceled };
}

EventSystem::EventSystem(Engine& engine)
    : input_(engine.System<InputState>()), ui_(engine.System<UiSystem>()) {
  input_.pointerOverUI = [this](int fingerId) { return IsPointerOverUI(fingerId); };
}

EventSystem::~EventSystem() {
  // InputState was created before this system, so it is still alive here.
  input_.pointerOverUI = nullptr;
}

GameObject* EventSystem::RaycastTop(Vector2 screen) const { return ui_.Raycast(screen).gameObject; }

bool EventSystem::IsPointerOverUI(int fingerId) const {
  if (fingerId < 0) return RaycastTop(input_.mousePosition()) != nullptr;
  auto it = pointers_.find(fingerId);
  if (it != pointers_.end() && it->second.capturedUI) return true;
  for (const Touch& t : input_.touches())
    if (t.fingerId == fingerId) return RaycastTop(t.position) != nullptr;
  return false;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  GameObject* old = selected_.get();
  if (old == go) return;
  selected_ = go;
  if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  if (go && selected_.get() == go)
    ExecuteEvents::Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::OnFrameBegin() {
  ui_.Layout();
  // A selection that was switched off lets go (an input field in a closed panel ends
  // its edit).
  if (GameObject* sel = selected_.get(); sel && !sel->activeInHierarchy()) SetSelectedGameObject(nullptr);

  for (auto& [id, s] : pointers_) s.seen = false;
  if (sendPointerEvents) {
    for (const Touch& t : input_.touches()) {
      int phase = kMoved;
      if (t.phase == TouchPhase::Began) phase = kBegan;
      if (t.phase == TouchPhase::Ended) phase = kEnded;
      if (t.phase == TouchPhase::Canceled) phase = kCanceled;
      ProcessTouch(t.fingerId, t.position, phase);
    }
    ProcessScroll();
    // Hover highlights on the desktop, from the mouse itself: a finger is the pointer
    // too, but a lifted finger hovers over nothing. Headless runs that never move the
    // mouse get none.
    Vector2 mp = input_.deviceMousePosition();
    if (!(mp == lastMouse_)) {
      mouseSeen_ = true;
      lastMouse_ = mp;
    }
    if (mouseSeen_) {
      hover_.data.pointerId = -1;
      hover_.data.delta = mp - hover_.data.position;
      hover_.data.position = mp;
      HandleEnterExit(hover_, RaycastTop(mp));
    }
  }
  // Fingers that vanished without an end (input reset, events switched off) let go of
  // what they held, without a click.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (!it->second.seen) {
      ReleasePointer(it->second, nullptr, false);
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }
}

void EventSystem::FillData(PointerState& s) {
  s.data.pointerPress = s.press.get();
  s.data.pointerDrag = s.drag.get();
  s.data.pointerCurrentRaycast = RaycastTop(s.data.position);
}

void EventSystem::HandleEnterExit(PointerState& s, GameObject* hit) {
  GameObject* old = s.enter.get();
  if (old == hit) return;
  // Exit the objects the pointer left and enter the new ones, up to the common parent.
  auto isAncestorOrSelf = [](GameObject* a, GameObject* b) {  // a is b or above b
    for (Transform* t = b ? b->transform() : nullptr; t; t = t->parent())
      if (t->gameObject() == a) return true;
    return false;
  };
  FillData(s);
  if (old) {
    for (Transform* t = old->transform(); t; t = t->parent()) {
      GameObject* g = t->gameObject();
      if (hit && isAncestorOrSelf(g, hit)) break;
      ExecuteEvents::Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(s.data); });
    }
  }
  s.enter = hit;
  if (hit) {
    std::vector<GameObject*> chain;
    for (Transform* t = hit->transform(); t; t = t->parent()) {
      GameObject* g = t->gameObject();
      if (old && isAncestorOrSelf(g, old)) break;
      chain.push_back(g);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      ExecuteEvents::Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(s.data); });
  }
}

void EventSystem::ProcessTouch(int fingerId, Vector2 pos, int phase) {
  PointerState& s = pointers_[fingerId];
  s.seen = true;
  if (phase == kBegan) {
    // A new press: anything the finger still held from before lets go first.
    if (s.press || s.drag) ReleasePointer(s, nullptr, false);
    s = PointerState{};
    s.seen = true;
    s.data.pointerId = fingerId;
    s.data.position = pos;
    s.data.pressPosition = pos;
  }
  s.data.delta = pos - s.data.position;
  s.data.position = pos;
  GameObject* hit = RaycastTop(pos);
  s.data.pointerCurrentRaycast = hit;

  if (phase == kBegan) {
    s.capturedUI = hit != nullptr;
    HandleEnterExit(s, hit);
    s.data.eligibleForClick = true;
    s.data.dragging = false;
    s.data.useDragThreshold = true;
    GameObject* down = ExecuteEvents::GetEventHandler<IPointerDownHandler>(hit);
    GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    GameObject* pressTarget = down ? down : click;
    // Selection follows the press: pressing elsewhere deselects (ends an edit).
    GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(hit);
    SetSelectedGameObject(selectable);
    s.press = pressTarget;
    s.drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    FillData(s);
    if (down)
      ExecuteEvents::Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(s.data); });
    if (GameObject* d = s.drag.get()) {
      FillData(s);
      ExecuteEvents::Execute<IInitializePotentialDragHandler>(
          d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(s.data); });
    }
    return;
  }

  if (phase == kMoved) {
    HandleEnterExit(s, hit);
    ProcessDrag(s);
    return;
  }

  // Ended or cancelled.
  ProcessDrag(s);
  ReleasePointer(s, hit, phase == kEnded);
  // The pointer stays known (and captured, if its press began on the interface) for the
  // rest of this frame, so the game does not take the release of a stick drag as a tap
  // on the world; it is dropped when the finger no longer appears.
}

void EventSystem::ProcessDrag(PointerState& s) {
  GameObject* drag = s.drag.get();
  if (!drag) return;
  FillData(s);
  if (!s.data.dragging) {
    float moved = (s.data.position - s.data.pressPosition).magnitude();
    if (s.data.useDragThreshold && moved < pixelDragThreshold) return;
    if (!s.data.useDragThreshold && moved <= 0 && s.data.delta.sqrMagnitude() <= 0) return;
    ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(s.data); });
    s.data.dragging = true;
    // Dragging something else than what was pressed cancels the press: a list scrolled
    // by a finger that landed on an entry does not click the entry.
    GameObject* press = s.press.get();
    if (press && press != drag) {
      ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(s.data); });
      s.data.eligibleForClick = false;
      s.press.Reset();
      FillData(s);
    }
  }
  if (s.data.dragging && s.drag.get())
    ExecuteEvents::Execute<IDragHandler>(s.drag.get(), [&](IDragHandler& h) { h.OnDrag(s.data); });
}

void EventSystem::ReleasePointer(PointerState& s, GameObject* hit, bool allowClick) {
  FillData(s);
  s.data.pointerCurrentRaycast = hit;
  GameObject* press = s.press.get();
  if (press) ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(s.data); });
  // The click goes only to the object that took the press, and only when the release
  // is on it (or on a child of it).
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  press = s.press.get();
  if (allowClick && press && press == clickHandler && s.data.eligibleForClick) {
    ++s.data.clickCount;
    ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(s.data); });
  }
  if (GameObject* drag = s.drag.get(); drag && s.data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(s.data); });
  s.press.Reset();
  s.drag.Reset();
  s.data.dragging = false;
  s.data.eligibleForClick = false;
  HandleEnterExit(s, nullptr);
}

void EventSystem::ProcessScroll() {
  Vector2 d = input_.mouseScrollDelta();
  if (d.x == 0 && d.y == 0) return;
  GameObject* hit = RaycastTop(input_.mousePosition());
  GameObject* target = ExecuteEvents::GetEventHandler<IScrollHandler>(hit);
  if (!target) return;
  PointerEventData e;
  e.pointerId = -1;
  e.position = input_.mousePosition();
  e.scrollDelta = d;
  e.pointerCurrentRaycast = hit;
  ExecuteEvents::Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(e); });
}

}  // namespace engine
