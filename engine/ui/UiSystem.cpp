/*
 * Lays out the canvases, then answers drawing and pointer queries from the result. Layout sorts
 * the canvases and walks each tree: PlaceNode turns anchors into a rectangle and a Transform
 * position, and Visit records draw items and ray targets in back-to-front order. FillOverlay runs
 * a fresh pass and lets each graphic add its quads. The raycasts read the recorded targets from
 * the end and do no layout themselves, so they see the interface as it was at the last pass.
 */
#include "engine/ui/UiSystem.h"

#include "engine/ui/Theme.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiNodeCache.h"

namespace engine {

namespace {

// Flattens a Transform to 2D: (a, b) is where the local x axis goes, (c, d) where the y axis goes,
// and (tx, ty) the offset. A quarter turn about z with scale (2, 3) gives a = 0, b = 2, c = -3, d
// = 0. Without rotation the quaternion work is skipped.
UiMatrix LocalMatrix(const Transform* t) {
  const Vector3& p = t->localPosition();
  const Vector3& s = t->localScale();
  const Quaternion& q = t->localRotation();
  UiMatrix m;
  if (q.x == 0 && q.y == 0 && q.z == 0) {
    m.a = s.x;
    m.d = s.y;
  } else {
    Vector3 ax = q * Vector3{s.x, 0, 0};
    Vector3 ay = q * Vector3{0, s.y, 0};
    m.a = ax.x;
    m.b = ax.y;
    m.c = ay.x;
    m.d = ay.y;
  }
  m.tx = p.x;
  m.ty = p.y;
  return m;
}

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Rects that do not meet give a zero size, not a negative one: 0..10 against 20..30 starts at 20
  // with width 0. Such an empty clip then hides everything under it.
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void RefreshCache(GameObject* go, RectTransform* rt, UiNodeCache*& cache) {
  unsigned long long sig = 0;
  // The sum does not depend on component order. Enabling or disabling a component leaves it
  // unchanged, which is why users of the cache test Live each time.
  for (auto& c : go->components()) sig += c->GetInstanceID() * 2654435761ull + 1;
  if (!cache) cache = new UiNodeCache();
  if (cache->signature == sig) return;
  *cache = UiNodeCache{};
  cache->signature = sig;
  // Graphics and selectables are collected in component order. For the single pointers the last
  // component of a kind wins.
  for (auto& c : go->components()) {
    Component* comp = c.get();
    if (comp == rt) continue;
    if (auto* g = dynamic_cast<Graphic*>(comp)) cache->graphics.push_back(g);
    if (auto* s = dynamic_cast<Selectable*>(comp)) cache->selectables.push_back(s);
    if (auto* g = dynamic_cast<CanvasGroup*>(comp)) cache->group = g;
    if (auto* m = dynamic_cast<RectMask2D*>(comp)) cache->mask = m;
    if (auto* s = dynamic_cast<SafeAreaFitter*>(comp)) cache->safeArea = s;
    if (auto* cv = dynamic_cast<Canvas*>(comp)) cache->canvas = cv;
    if (auto* g = dynamic_cast<GridLayoutGroup*>(comp)) cache->grid = g;
  }
}

// Accepts null, and treats an object already marked for destruction as gone.
bool Live(const Component* c) { return c && !c->IsDestroyRequested() && c->isActiveAndEnabled(); }

}  // namespace

// The renderer is made first, so it outlives this system and the producer can leave it.
UiSystem::UiSystem(Engine& engine) : engine_(engine), render_(&engine.System<RenderSystem>()) {
  render_->AddOverlayProducer(this);
}
// The renderer was given a pointer to this object and must not keep it past this point.
UiSystem::~UiSystem() { render_->RemoveOverlayProducer(this); }

void UiSystem::AddCanvas(Canvas* canvas) {
  // Adding a canvas twice has no effect. Its serial is given once and survives removal, so a
  // canvas added again keeps its place among others of equal sortingOrder.
  if (std::find(canvases_.begin(), canvases_.end(), canvas) != canvases_.end()) return;
  if (canvas->serial_ == 0) canvas->serial_ = nextSerial_++;
  canvases_.push_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) { std::erase(canvases_, canvas); }

Font* UiSystem::DefaultFont(bool bold) {
  if (bold) {
    // The flag is set before loading, so a font that fails to load is tried just once and not on
    // every call. A missing bold font falls through to the regular one, and the result is null if
    // that failed too.
    if (!boldTried_) {
      boldTried_ = true;
      boldFont_ = theme::LoadInterfaceFont(true);
    }
    if (boldFont_) return boldFont_.get();
  }
  if (!fontTried_) {
    fontTried_ = true;
    defaultFont_ = theme::LoadInterfaceFont(false);
  }
  return defaultFont_.get();
}

void UiSystem::Layout() { Layout(engine_.screen().width, engine_.screen().height); }

void UiSystem::Layout(int screenWidth, int screenHeight) {
  // Rects from the last pass lose their mark first, so one that is now hidden or detached does not
  // still count as laid out. Entries may have been destroyed since, hence the null check.
  for (auto& r : laidOut_)
    if (RectTransform* rt = r.get()) rt->laidOut_ = false;
  laidOut_.clear();
  draws_.clear();
  targets_.clear();
  // At least one pixel, so later sizes and ratios never work with a zero screen.
  screenW_ = std::max(1, screenWidth);
  screenH_ = std::max(1, screenHeight);
  const float w = static_cast<float>(screenW_), h = static_cast<float>(screenH_);

  std::vector<Canvas*> order = canvases_;
  // Lowest first: later canvases draw on top, and the raycasts, reading backwards, meet them
  // first. Equal orders go by age of registration.
  std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->serial_ < b->serial_;
  });
  for (Canvas* canvas : order) {
    if (!Live(canvas)) continue;
    GameObject* go = canvas->gameObject();
    // A canvas inside another is laid out as part of the outer one.
    Transform* parent = go->transform()->parent();
    if (parent && parent->gameObject()->GetComponentInParent<Canvas>()) continue;
    if (canvas->renderMode == CanvasRenderMode::WorldSpace) {
      LayoutWorldCanvas(canvas);
      continue;
    }
    float scale = canvas->baseScaleFactor;
    if (auto* scaler = go->GetComponent<CanvasScaler>(); Live(scaler))
      scale = scaler->ComputeScaleFactor(w, h, engine_.screen().dpi);
    // Written this way round so that NaN is caught along with zero and negative scales; the scale
    // is a divisor below.
    if (!(scale > 0)) scale = 1;
    canvas->scaleFactor_ = scale;

    RectTransform* rt = RectTransform::Of(go);
    RefreshCache(go, rt, rt->cache_);
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {w / scale, h / scale};
    rt->anchoredPosition = {w / 2, h / 2};
    // The rect is in canvas units around the centre. A 1600 x 960 screen at scale 2 gives (-400,
    // -240, 800, 480), and the matrix below maps its lower-left corner to 2 * -400 + 800 = 0 and 2
    // * -240 + 480 = 0.
    rt->rect_ = Rect{-w / scale / 2, -h / scale / 2, w / scale, h / scale};
    // The root's Transform maps canvas units to screen pixels, so world positions of
    // interface objects are screen positions, as scripts expect of an overlay.
    Vector3 lp{w / 2, h / 2, 0};
    // A canvas placed under another object keeps its own Transform; drawing still fills the
    // screen, since the matrix is built from the scale and not from the Transform.
    if (!parent) {
      if (!(go->transform()->localPosition() == lp)) go->transform()->SetLocalPosition(lp);
      Vector3 ls{scale, scale, 1};
      if (!(go->transform()->localScale() == ls)) go->transform()->SetLocalScale(ls);
    }
    rt->lastWritten_ = {lp.x, lp.y};
    rt->lastAnchorRef_ = {};
    rt->written_ = true;
    rt->laidOut_ = true;
    laidOut_.emplace_back(rt);
    UiMatrix m;
    m.a = m.d = scale;
    m.tx = w / 2;
    m.ty = h / 2;
    VisitState state;
    state.sortingOrder = canvas->sortingOrder;
    Visit(go, rt->rect_, m, state);
  }
}

void UiSystem::LayoutWorldCanvas(Canvas* canvas) {
  GameObject* go = canvas->gameObject();
  Camera* cam = canvas->worldCamera.get();
  if (!cam) cam = Camera::main();
  if (!cam) {
    // Warns once for the whole system, or the log would fill up with a line for each pass.
    if (!warnedWorldSpace_) {
      warnedWorldSpace_ = true;
      engine_.log().Write(LogLevel::Warning, "UI: world-space canvas \"" + go->name() + "\" has no camera to be seen by");
    }
    return;
  }
  canvas->scaleFactor_ = 1;
  RectTransform* rt = RectTransform::Of(go);
  RefreshCache(go, rt, rt->cache_);
  Vector2 size = rt->sizeDelta;
  rt->rect_ = Rect{-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  // This Transform belongs to the scene and is not driven by the layout, so its position must not
  // later be taken for a move of an anchored rect.
  rt->written_ = false;
  rt->laidOut_ = true;
  laidOut_.emplace_back(rt);
  // The projection, linearised at the canvas origin: exact for a canvas facing the
  // camera, and close for small ones at an angle.
  Transform* t = go->transform();
  Vector3 o = cam->WorldToScreenPoint(t->TransformPoint({0, 0, 0}));
  Vector3 px = cam->WorldToScreenPoint(t->TransformPoint({1, 0, 0}));
  Vector3 py = cam->WorldToScreenPoint(t->TransformPoint({0, 1, 0}));
  if (o.z < cam->nearClipPlane || o.z > cam->farClipPlane) return;  // behind or beyond the camera
  UiMatrix m;
  // The columns are the pixels covered by one canvas unit along each axis. If the origin lands at
  // x = 400 and (1, 0, 0) at x = 450, then a = 50 and a point at x = 2 draws at 500.
  m.a = px.x - o.x;
  m.b = px.y - o.y;
  m.c = py.x - o.x;
  m.d = py.y - o.y;
  m.tx = o.x;
  m.ty = o.y;
  VisitState state;
  state.sortingOrder = canvas->sortingOrder;
  Visit(go, rt->rect_, m, state);
}

// Computes one rect from its parent's and writes the position to the Transform. The parent must
// already be placed. The steps are ordered: the safe area and the grid may change anchors or size,
// so they come before the arithmetic that uses them.
void UiSystem::PlaceNode(RectTransform* rt, const Rect& parentRect) {
  GameObject* go = rt->gameObject();
  RefreshCache(go, rt, rt->cache_);
  if (Live(rt->cache_->safeArea)) {
    const ScreenState& screen = engine_.screen();
    float sw = static_cast<float>(std::max(1, screen.width)), sh = static_cast<float>(std::max(1, screen.height));
    const Rect& sa = screen.safeArea;
    // Anchors become fractions of the screen: a safe area from x = 50 to 950 on a 1000 wide screen
    // gives 0.05 and 0.95. They suit a parent that itself spans the screen.
    rt->anchorMin = {Mathf::Clamp01(sa.x / sw), Mathf::Clamp01(sa.y / sh)};
    rt->anchorMax = {Mathf::Clamp01(sa.xMax() / sw), Mathf::Clamp01(sa.yMax() / sh)};
    rt->sizeDelta = {};
    rt->anchoredPosition = {};
    // Stops the move check below from turning a changed Transform into an offset, so the rect
    // stays tied to the safe area.
    rt->written_ = false;
  }
  if (GridLayoutGroup* grid = rt->cache_->grid; Live(grid) && grid->fitContent) {
    int count = 0;
    for (Transform* c : rt->transform()->children())
      if (c->gameObject()->activeSelf() && !c->gameObject()->IsDestroyRequested()) ++count;
    float width = parentRect.width * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x;
    Vector2 need = grid->ContentSize(count, width);
    // Solves the size formula below backwards: for a needed height of 300 in a parent 200 high
    // with full vertical stretch, sizeDelta.y is 100 and the size comes out as 200 + 100.
    rt->sizeDelta.y = need.y - parentRect.height * (rt->anchorMax.y - rt->anchorMin.y);
  }
  Transform* t = rt->transform();
  const Vector3& lp = t->localPosition();
  // Someone (a tween, a script) moved the Transform since the last pass: take it as the
  // new anchored position.
  if (rt->written_ && (lp.x != rt->lastWritten_.x || lp.y != rt->lastWritten_.y))
    rt->anchoredPosition = Vector2{lp.x, lp.y} - rt->lastAnchorRef_;
  // The reference point lies between the anchors at the pivot's fraction. In a parent (-400, -240,
  // 800, 480), anchors (0, 0) to (1, 0) with a centred pivot give the point (0, -240). With
  // sizeDelta (-20, 50) the size is 780 x 50, and anchoredPosition (0, 30) puts the pivot at (0,
  // -210).
  Vector2 a{rt->anchorMin.x + (rt->anchorMax.x - rt->anchorMin.x) * rt->pivot.x,
            rt->anchorMin.y + (rt->anchorMax.y - rt->anchorMin.y) * rt->pivot.y};
  Vector2 ref{parentRect.x + parentRect.width * a.x, parentRect.y + parentRect.height * a.y};
  Vector2 size{parentRect.width * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x,
               parentRect.height * (rt->anchorMax.y - rt->anchorMin.y) + rt->sizeDelta.y};
  // Kept in the object's own space with the pivot at the origin, so children are measured from the
  // same point their Transforms are.
  rt->rect_ = Rect{-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  Vector2 np = ref + rt->anchoredPosition;
  // Written only on a change, and z is left as it was.
  if (np.x != lp.x || np.y != lp.y) t->SetLocalPosition({np.x, np.y, lp.z});
  // Compared with the Transform on the next pass. If 120 was written with the reference at 100 and
  // a script then moves it to 150, the anchored position becomes 50.
  rt->lastWritten_ = np;
  rt->lastAnchorRef_ = ref;
  rt->written_ = true;
  rt->laidOut_ = true;
  laidOut_.emplace_back(rt);
}

void UiSystem::Visit(GameObject* go, const Rect& /*parentRect*/, const UiMatrix& toScreen, VisitState state) {
  // Expects the rect and its cache to be ready, from PlaceNode or, for a canvas root, from the
  // layout code above. `state` is a copy, so what is changed here reaches the children but not the
  // siblings.
  RectTransform* rt = go->GetComponent<RectTransform>();
  rt->toScreen_ = toScreen;
  UiNodeCache& cache = *rt->cache_;

  // Applied before the graphics are recorded, so a group affects its own object too. Nested alphas
  // multiply: 0.5 inside 0.5 draws at 0.25.
  if (CanvasGroup* g = cache.group; Live(g)) {
    if (g->ignoreParentGroups) {
      state.alpha = g->alpha;
      state.interactable = g->interactable;
      state.blocksRaycasts = g->blocksRaycasts;
    } else {
      state.alpha *= g->alpha;
      state.interactable = state.interactable && g->interactable;
      state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
    }
  }
  // Clips are screen rectangles. A nested mask can only narrow the one it inherits.
  if (Live(cache.mask)) {
    Rect r = rt->ScreenRect();
    state.clip = state.hasClip ? Intersect(state.clip, r) : r;
    state.hasClip = true;
  }
  for (Selectable* s : cache.selectables)
    if (Live(s)) s->SetGroupsAllowInteraction(state.interactable);
  // An object is recorded before its children, so children draw over it and are hit first. Alpha
  // plays no part in the targets: a fully transparent graphic with raycastTarget on still takes
  // touches.
  for (Graphic* g : cache.graphics) {
    if (!Live(g)) continue;
    draws_.push_back(DrawItem{g, toScreen, rt->rect_, state.alpha, state.clip, state.hasClip});
    if (g->raycastTarget && state.blocksRaycasts)
      targets_.push_back(RayTarget{Ref<Graphic>(g), toScreen.Inverse(), rt->rect_, state.clip, state.hasClip,
                                   state.sortingOrder});
  }

  // Runs once this rect's size is final and before the children are placed, so what it sets on
  // them counts in the same pass.
  if (GridLayoutGroup* grid = cache.grid; Live(grid)) grid->Arrange(*rt);
  const Rect parentRect = rt->rect_;
  for (Transform* child : go->transform()->children()) {
    GameObject* cgo = child->gameObject();
    if (!cgo->activeSelf() || cgo->IsDestroyRequested()) continue;
    RectTransform* crt = RectTransform::Of(cgo);
    // Must come before LocalMatrix, which reads the position that PlaceNode may just have written.
    PlaceNode(crt, parentRect);
    Visit(cgo, parentRect, toScreen * LocalMatrix(child), state);
  }
}

void UiDrawContext::AddQuad(OverlayDrawList& out, const Rect& local, const Rect& uv, const Color& color,
                            const TexturePtr& texture) const {
  // Fully transparent or empty quads are dropped before any work is done.
  if (color.a <= 0 || local.width <= 0 || local.height <= 0) return;
  const UiMatrix& m = *toScreen;
  OverlayQuad q;
  if (m.IsAxisAligned()) {
    q.rect = Rect{m.a * local.x + m.tx, m.d * local.y + m.ty, m.a * local.width, m.d * local.height};
  } else {
    // A quad holds an upright rect plus an angle, so the centre is mapped, the sides are scaled by
    // the lengths of the axis columns, and the turn is stored separately.
    Vector2 c = m.Apply(local.center());
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    float qw = local.width * sx, qh = local.height * sy;
    q.rect = Rect{c.x - qw / 2, c.y - qh / 2, qw, qh};
    q.rotationDegrees = m.RotationDegrees();
  }
  if (hasClip) {
    // An empty clip or one that misses the quad means nothing to draw.
    if (clip.width <= 0 || clip.height <= 0 || !clip.Overlaps(q.rect)) return;
    // A rotated quad keeps its clip, because its stored rect is not its real outline.
    bool inside = q.rotationDegrees == 0 && q.rect.x >= clip.x && q.rect.y >= clip.y &&
                  q.rect.xMax() <= clip.xMax() && q.rect.yMax() <= clip.yMax();
    // Wholly inside: no scissor, so the renderer can batch it with its neighbours.
    if (!inside) q.clip = clip;
  }
  q.uv = uv;
  q.color = color;
  q.texture = texture;
  out.Add(q);
}

void UiSystem::FillOverlay(OverlayDrawList& list, int screenWidth, int screenHeight) {
  // Refreshes the ray targets as well, so pointer queries after this match what is drawn.
  Layout(screenWidth, screenHeight);
  for (const DrawItem& item : draws_) {
    UiDrawContext ctx;
    // Points into draws_, so it is good only during Populate, which must not start another Layout:
    // that would clear the list being walked.
    ctx.toScreen = &item.toScreen;
    ctx.localRect = item.rect;
    ctx.alpha = item.alpha;
    ctx.clip = item.clip;
    ctx.hasClip = item.hasClip;
    item.graphic->Populate(ctx, list);
  }
}

OverlayDrawList UiSystem::BuildDrawList() {
  OverlayDrawList list;
  FillOverlay(list, engine_.screen().width, engine_.screen().height);
  return list;
}

// Lists hits from front to back, as the targets were recorded from back to front.
std::vector<UiRaycastHit> UiSystem::RaycastAll(Vector2 p) const {
  std::vector<UiRaycastHit> hits;
  for (size_t i = targets_.size(); i-- > 0;) {
    const RayTarget& t = targets_[i];
    Graphic* g = t.graphic.get();
    // A graphic may have been destroyed or switched off since the last pass, so its state is
    // checked again here.
    if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) continue;
    if (t.hasClip && !t.clip.Contains(p)) continue;
    // The point is taken into the graphic's own space, which makes the test exact for rotated
    // objects too. At scale 2 and offset 400, a touch at x = 500 is tested at x = 50.
    if (!t.rect.Contains(t.toLocal.Apply(p))) continue;
    hits.push_back(UiRaycastHit{g->gameObject(), g, t.sortingOrder});
  }
  return hits;
}

// Gives the first entry RaycastAll would, without building the list. The tests in both loops must
// stay the same, or the two will disagree about what is on top.
UiRaycastHit UiSystem::Raycast(Vector2 p) const {
  for (size_t i = targets_.size(); i-- > 0;) {
    const RayTarget& t = targets_[i];
    Graphic* g = t.graphic.get();
    if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) continue;
    if (t.hasClip && !t.clip.Contains(p)) continue;
    if (!t.rect.Contains(t.toLocal.Apply(p))) continue;
    return UiRaycastHit{g->gameObject(), g, t.sortingOrder};
  }
  // A miss is a default hit, which callers recognise by its null gameObject.
  return {};
}

}  // namespace engine
