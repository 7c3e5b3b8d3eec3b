#pragma once
// Pointer events for the interface. Each frame, right after input, the event system
// lays the canvases out, hit-tests every touch (the left mouse button is touch 0 on the
// desktop) against the raycast targets, top canvas first, and sends presses, releases,
// clicks, drags, enter/exit and scroll to the first handler on the hit object or above
// it. It also answers Input::IsPointerOverUI for the game's own touch handling: a finger
// counts as over the interface while it is on a raycast target or while the press it
// started on one lasts.
#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class InputState;
class UiSystem;

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;
  Vector2 delta;          // since the previous event of this pointer
  Vector2 pressPosition;
  Vector2 scrollDelta;
  GameObject* pointerCurrentRaycast = nullptr;  // what is under the pointer now
  GameObject* pointerPress = nullptr;           // the object that took the press
  GameObject* pointerDrag = nullptr;
  bool dragging = false;
  bool eligibleForClick = false;
  // A handler may clear it in OnInitializePotentialDrag to get drags from the first
  // pixel (sliders, sticks) instead of after pixelDragThreshold.
  bool useDragThreshold = true;
  int clickCount = 0;
};

// Handler interfaces: a component that implements one receives that event when it is
// enabled and its object is active. Handlers may switch objects off or destroy them.
class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler { public: virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
class IScrollHandler { public: virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; };
class IDeselectHandler { public: virtual ~IDeselectHandler() = default; virtual void OnDeselect() = 0; };

namespace ExecuteEvents {
// The first object from `go` upwards with an enabled component implementing H.
template <class H>
GameObject* GetEventHandler(GameObject* go);
// Calls `fn` on every enabled component of `go` that implements H; false when none.
template <class H, class F>
bool Execute(GameObject* go, F&& fn);
}  // namespace ExecuteEvents

class EventSystem final : public EngineSystem {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;
  int Order() const override { return -900; }  // right after InputState (-1000)
  void OnFrameBegin() override;

  // Movement (screen pixels) before a press turns into a drag.
  float pixelDragThreshold = 10;
  // Switch pointer processing off (a modal full-screen advertisement, for example).
  bool sendPointerEvents = true;

  // The selected object (the last pressed selectable); selecting calls OnDeselect on the
  // old one and OnSelect on the new one.
  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* go);

  // Over an interface raycast target, as Input::IsPointerOverUI reports it. -1 is the
  // mouse.
  bool IsPointerOverUI(int fingerId) const;
  // The top-most raycast target under a screen point (after this frame's layout).
  GameObject* RaycastTop(Vector2 screen) const;

 private:
  struct PointerState {
    PointerEventData data;
    Ref<GameObject> enter, press, drag;
    bool capturedUI = false;
    bool seen = false;
  };
  void ProcessTouch(int fingerId, Vector2 pos, int phase);
  void ProcessDrag(PointerState& s);
  void HandleEnterExit(PointerState& s, GameObject* hit);
  void ReleasePointer(PointerState& s, GameObject* hit, bool allowClick);
  void FillData(PointerState& s);
  void ProcessScroll();

  InputState& input_;
  UiSystem& ui_;
  std::map<int, PointerState> pointers_;
  // The desktop mouse hovering (pointer -1), once it has moved at all.
  PointerState hover_;
  Vector2 lastMouse_;
  bool mouseSeen_ = false;
  Ref<GameObject> selected_;
};

// ---------------------------------------------------------------- templates

namespace ExecuteEvents {
template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    GameObject* g = t->gameObject();
    for (auto& c : g->components())
      if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled() && !c->IsDestroyRequested()) return g;
  }
  return nullptr;
}
template <class H, class F>
bool Execute(GameObject* go, F&& fn) {
  if (!go || !go->activeInHierarchy()) return false;
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components())
    if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  bool any = false;
  for (auto& r : targets) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled() || c->IsDestroyRequested()) continue;
    fn(*dynamic_cast<H*>(c));
    any = true;
  }
  return any;
}
}  // namespace ExecuteEvents

}  // namespace engine
