/*
 * Decides whether a touch would land on an interface object and, if not, says why in words a
 * script can print. CanTapCentre and IsFullyReachable both lay the interface out first, compare
 * the rectangle with the screen, then hand points to CoverAt, which asks the input overlays before
 * the interface raycast. CoverAt depends on that layout, because a raycast reads the targets left
 * by the last pass. UnreachableControls gathers candidates with ScreenControls and runs
 * IsFullyReachable on each.
 */
#include "engine/ui/UiReach.h"

#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Walks up from `t`, so an object counts as inside itself; a null `t` gives false.
bool IsInside(const Transform* t, const Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

std::string Number(float v) {
  std::ostringstream s;
  s << std::lround(v);
  return s.str();
}

std::string ScreenText(Engine& engine) {
  return Number(static_cast<float>(engine.screen().width)) + " x " + Number(static_cast<float>(engine.screen().height));
}

bool OnScreen(Engine& engine, Vector2 p) {
  // The far edges are exclusive: on an 800 wide screen x = 799.5 is on it and x = 800 is off.
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(engine.screen().width) &&
         p.y < static_cast<float>(engine.screen().height);
}

struct Cover {
  std::string name;        // empty: the touch reaches the target
  bool wholeScreen = false;  // it belongs to a layer over the whole screen (a modal panel)
};

bool CoversScreen(Engine& engine, const Rect& r) {
  const float W = static_cast<float>(engine.screen().width), H = static_cast<float>(engine.screen().height);
  // One pixel of slack on each edge absorbs rounding: on 800 x 480, a rect from (1, 1) to (799,
  // 479) still covers the screen.
  return r.x <= 1 && r.y <= 1 && r.xMax() >= W - 1 && r.yMax() >= H - 1;
}

// Whether `go` or an object above it is a touch-taking layer over the whole screen.
bool InWholeScreenLayer(Engine& engine, GameObject* go) {
  // The walk starts at the object hit, which may be a small button on a modal panel; the panel is
  // then found further up.
  for (Transform* t = go->transform(); t; t = t->parent()) {
    auto* graphic = t->gameObject()->GetComponent<Graphic>();
    auto* rect = t->gameObject()->GetComponent<RectTransform>();
    if (graphic && graphic->raycastTarget && rect && CoversScreen(engine, rect->ScreenRect())) return true;
  }
  return false;
}

// What a touch at `p` would land on, when it is not `target`'s (nor one of its
// children, nor the object it sits on).
Cover CoverAt(Engine& engine, const RectTransform& target, Vector2 p) {
  auto& input = engine.System<InputState>();
  // Overlays come first because they take the touch before the interface sees it.
  std::string overlay = input.CaptureAt(p);
  if (!overlay.empty()) {
    const float W = static_cast<float>(engine.screen().width), H = static_cast<float>(engine.screen().height);
    // Two opposite corners stand for the whole screen: a banner along one edge captures at most
    // one of them, a full-screen overlay both.
    bool whole = !input.CaptureAt({1, 1}).empty() && !input.CaptureAt({W - 1, H - 1}).empty();
    return {overlay, whole};
  }
  UiRaycastHit hit = engine.System<UiSystem>().Raycast(p);
  // Nothing hit leaves the name empty, which the callers read as not covered.
  if (!hit.gameObject) return {};
  const Transform* mine = target.gameObject()->transform();
  const Transform* other = hit.gameObject->transform();
  // Both directions count: a hit on a button's label is below the target, and a hit on the panel
  // behind a label is above it.
  if (IsInside(other, mine) || IsInside(mine, other)) return {};
  return {hit.gameObject->name(), InWholeScreenLayer(engine, hit.gameObject)};
}

const ScrollRect* EnclosingScrollView(const RectTransform& rect) {
  // Starts at the parent, so a scroll view is not clipped by its own viewport, and stops at the
  // nearest view.
  for (Transform* t = rect.gameObject()->transform()->parent(); t; t = t->parent())
    if (auto* s = t->gameObject()->GetComponent<ScrollRect>()) return s;
  return nullptr;
}

Rect ViewRect(const ScrollRect& view) {
  const RectTransform* port = view.viewport ? view.viewport.get() : view.gameObject()->GetComponent<RectTransform>();
  return port ? port->ScreenRect() : Rect{};
}

}  // namespace

UiReach CanTapCentre(Engine& engine, const RectTransform& rect) {
  engine.System<UiSystem>().Layout();
  Vector2 c = rect.ScreenCenter();
  // Checked before CoverAt, so a point off the screen is reported as such and not as uncovered.
  if (!OnScreen(engine, c))
    return {false, "its centre (" + Number(c.x) + ", " + Number(c.y) + ") is off the " + ScreenText(engine) + " screen"};
  Cover cover = CoverAt(engine, rect, c);
  if (!cover.name.empty()) return {false, "it is covered by " + cover.name};
  return {};
}

UiReach IsFullyReachable(Engine& engine, const RectTransform& rect) {
  engine.System<UiSystem>().Layout();
  Rect r = rect.ScreenRect();
  const ScrollRect* view = EnclosingScrollView(rect);
  if (view) {
    // Only what the view shows is the player's to tap now; the rest is a scroll away.
    Rect v = ViewRect(*view);
    float x0 = std::max(r.x, v.x), y0 = std::max(r.y, v.y);
    float x1 = std::min(r.xMax(), v.xMax()), y1 = std::min(r.yMax(), v.yMax());
    // Less than half showing along either axis counts as scrolled away and passes: a control 100
    // wide with 40 showing is not judged, one with 60 showing is judged on those 60.
    if (x1 - x0 < r.width * 0.5f || y1 - y0 < r.height * 0.5f) return {};
    r = Rect{x0, y0, x1 - x0, y1 - y0};
  }
  const float W = static_cast<float>(engine.screen().width), H = static_cast<float>(engine.screen().height);
  constexpr float kSlack = 1;  // rounding of the layout
  if (r.x < -kSlack || r.y < -kSlack || r.xMax() > W + kSlack || r.yMax() > H + kSlack) {
    // Only one side is named, tried in the order left, right, bottom, top. Y grows upward, so a
    // low y is the bottom edge.
    std::string side = r.x < -kSlack ? "left" : r.xMax() > W + kSlack ? "right" : r.y < -kSlack ? "bottom" : "top";
    return {false, "it reaches past the " + side + " edge of the " + ScreenText(engine) + " screen (" + Number(r.x) +
                       ", " + Number(r.y) + ", " + Number(r.width) + " x " + Number(r.height) + ")"};
  }
  const Vector2 c = r.center();
  // The outer points sit at 20% and 80% of the width and height, so something that overlaps just
  // the outermost rim is not noticed. For a visible part 100 wide starting at x = 0 they fall at x
  // = 20 and x = 80.
  const Vector2 points[] = {c,
                            {r.x + r.width * 0.2f, c.y},
                            {r.x + r.width * 0.8f, c.y},
                            {c.x, r.y + r.height * 0.2f},
                            {c.x, r.y + r.height * 0.8f}};
  for (Vector2 p : points) {
    Cover cover = CoverAt(engine, rect, p);
    if (!cover.name.empty()) return {false, "it is covered by " + cover.name, cover.wholeScreen};
  }
  return {};
}

std::vector<RectTransform*> ScreenControls(Engine& engine) {
  engine.System<UiSystem>().Layout();
  std::vector<RectTransform*> out;
  for (GameObject* go : engine.objects()) {
    if (!go || !go->activeInHierarchy()) continue;
    auto* control = go->GetComponent<Selectable>();
    if (!control || !control->enabled() || !control->IsInteractable()) continue;
    auto* rect = go->GetComponent<RectTransform>();
    if (!rect) continue;
    Canvas* canvas = go->GetComponentInParent<Canvas>();
    // World-space canvases are left out, and so is a control with no canvas above it.
    if (!canvas || !canvas->enabled() || canvas->renderMode == CanvasRenderMode::WorldSpace) continue;
    out.push_back(rect);
  }
  return out;
}

std::vector<std::string> UnreachableControls(Engine& engine) {
  std::vector<std::string> out;
  for (RectTransform* rect : ScreenControls(engine)) {
    // Each call lays the interface out again, so the cost grows with the number of controls.
    UiReach reach = IsFullyReachable(engine, *rect);
    // Controls under an open panel's full-screen blocker wait for it to close.
    if (!reach.ok && !reach.behindWholeScreenLayer) out.push_back(rect->gameObject()->name() + ": " + reach.why);
  }
  return out;
}

}  // namespace engine
