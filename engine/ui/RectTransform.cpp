/*
 * Resolves anchors, pivot and size into rectangles, and maps points between local space and the
 * screen. The rect is computed on demand by walking up the parents, while corner and hit queries
 * use the rect and matrix stored by the last layout pass, so they lag behind edits made since
 * then.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiNodeCache.h"

namespace engine {

// The product applies `o` first and this map second, so a parent's matrix goes on the left of its
// child's.
UiMatrix UiMatrix::operator*(const UiMatrix& o) const {
  UiMatrix r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

UiMatrix UiMatrix::Inverse() const {
  float det = a * d - b * c;
  UiMatrix r;
  if (std::fabs(det) < 1e-12f) {
    // A zero-scaled element maps everything to one point; nothing can be inside it.
    r.a = r.d = 0;
    r.tx = r.ty = 1e30f;
    return r;
  }
  float inv = 1.0f / det;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

float UiMatrix::ScaleX() const { return std::sqrt(a * a + b * b); }

float UiMatrix::RotationDegrees() const {
  // With b zero the axis is horizontal, and the sign of a alone decides between 0 and 180.
  if (b == 0) return a >= 0 ? 0.0f : 180.0f;
  // Counter-clockwise angle of the local x axis; quads rotate clockwise.
  return -std::atan2(b, a) * Mathf::Rad2Deg;
}

RectTransform::RectTransform() = default;
RectTransform::~RectTransform() { delete cache_; }

RectTransform* RectTransform::Of(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5 and width
// 100, moving the left edge by 10 gives width 90 and shifts the position by 5.
void RectTransform::SetOffsetMin(Vector2 value) {
  Vector2 offset = value - offsetMin();
  sizeDelta -= offset;
  anchoredPosition += Vector2{offset.x * (1 - pivot.x), offset.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vector2 value) {
  Vector2 offset = value - offsetMax();
  sizeDelta += offset;
  anchoredPosition += Vector2{offset.x * pivot.x, offset.y * pivot.y};
}

// Each offset setter preserves the other corner, so the two calls combine: inset 10 ends with a
// sizeDelta of -20 on both axes.
void RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  SetOffsetMin({inset, inset});
  SetOffsetMax({-inset, -inset});
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform()->parent();
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// Without a parent rect the result is empty, so anchors add nothing and sizeDelta is the whole
// size.
static Rect ParentLocalRect(const RectTransform* self) {
  if (RectTransform* p = self->parentRect()) return p->rect();
  return Rect{};
}

Rect RectTransform::rect() const {
  // A canvas root's size comes from the screen, which only the layout pass knows.
  if (laidOut_ && (!parentRect() || gameObject()->GetComponent<Canvas>())) return rect_;
  Rect pr = ParentLocalRect(this);
  Vector2 size{pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x, pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  // The origin is the pivot: a 400-wide parent, anchors 0 to 1 and sizeDelta -20 give width 380,
  // and pivot 0.5 puts x at -190.
  return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
  Rect pr = ParentLocalRect(this);
  // Takes the point between the anchors at the pivot's fraction: anchors 0 to 1 with pivot 0.25
  // refer to a quarter of the parent's width.
  Vector2 a{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x, anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Rect pr = ParentLocalRect(this);
  if (axis == Axis::Horizontal)
    sizeDelta.x = size - pr.width * (anchorMax.x - anchorMin.x);
  else
    sizeDelta.y = size - pr.height * (anchorMax.y - anchorMin.y);
}

void RectTransform::SetLocalPosition(const Vector3& p) {
  transform()->SetLocalPosition(p);
  // The inverse of placement: adding AnchorReference to this value gives the position again. The
  // position and reference are recorded together, so they describe the same moment.
  anchoredPosition = Vector2{p.x, p.y} - AnchorReference();
  lastWritten_ = {p.x, p.y};
  lastAnchorRef_ = AnchorReference();
  written_ = true;
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  Vector2 p[4] = {{rect_.x, rect_.y}, {rect_.x, rect_.yMax()}, {rect_.xMax(), rect_.yMax()}, {rect_.xMax(), rect_.y}};
  for (int i = 0; i < 4; ++i) {
    Vector2 s = toScreen_.Apply(p[i]);
    corners[i] = {s.x, s.y, 0};
  }
}

Rect RectTransform::ScreenRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  // Rotation or a negative scale can make any corner the extreme one, so all four are compared.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const { return toScreen_.Inverse().Apply(screen); }

// Before a pass has placed the element the matrix is still the identity and would read pixels as
// local units, hence the laidOut_ test. A zero-scaled element fails too, since its inverse sends
// the point far outside.
bool RectTransform::ContainsScreenPoint(Vector2 screen) const { return laidOut_ && rect_.Contains(ScreenToLocal(screen)); }

}  // namespace engine
