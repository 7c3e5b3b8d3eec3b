/*
 * Moves a content rect within a viewport in response to drags, wheel input and a per-frame step.
 * OnDrag, OnScroll, LateUpdate and SetNormalizedPosition each work out a candidate anchored
 * position and hand it to SetContentPosition, which writes it and raises onValueChanged.
 * CalculateOffset measures the gap a candidate would leave at the view's edge, and movementType
 * decides how much of it is corrected. During a drag LateUpdate samples the content's speed into
 * velocity; after OnEndDrag that velocity drives the fling or the spring back.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// How far content follows a drag past its edge: a rubber band that never gives way
// completely.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result grows ever more slowly towards viewSize. With a view of 200 and an overshoot of
  // 100: 1 - 1 / 1.275 = 0.216, so the content moves about 43 past its edge.
  return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * Mathf::Sign(overStretching);
}
}  // namespace

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return RectTransform::Of(gameObject());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  Rect r = View()->rect();
  return {{r.x, r.y}, {r.xMax(), r.yMax()}};
}

// Content bounds in the viewport's local space for a given anchored position. The
// content is expected to be a direct, unscaled child of the viewport.
ScrollRect::Bounds ScrollRect::ContentBounds(Vector2 contentPos) const {
  // Dereferenced without a check, so callers test `content` first.
  RectTransform* c = content.get();
  Rect r = c->rect();
  Vector2 origin = c->AnchorReference() + contentPos;
  Bounds b{{origin.x + r.x, origin.y + r.y}, {origin.x + r.xMax(), origin.y + r.yMax()}};
  // Content smaller than the view behaves as if it filled the view around its pivot.
  Bounds v = ViewBounds();
  Vector2 vs = v.max - v.min, cs = b.max - b.min;
  // The missing width is shared out by pivot: content 60 wide in a view of 100 gains 40 on the
  // right with pivot 0, or 20 on each side with pivot 0.5.
  if (cs.x < vs.x) {
    float d = vs.x - cs.x;
    b.min.x -= d * c->pivot.x;
    b.max.x += d * (1 - c->pivot.x);
  }
  if (cs.y < vs.y) {
    float d = vs.y - cs.y;
    b.min.y -= d * c->pivot.y;
    b.max.y += d * (1 - c->pivot.y);
  }
  return b;
}

// The correction to add to contentPos so that no gap shows between content and view edge.
// ContentBounds is at least as large as the view, so closing the gap on one side cannot open one
// on the other.
Vector2 ScrollRect::CalculateOffset(Vector2 contentPos) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted || !content) return offset;
  Bounds v = ViewBounds();
  Bounds b = ContentBounds(contentPos);
  if (horizontal) {
    if (b.min.x > v.min.x)
      offset.x = v.min.x - b.min.x;
    else if (b.max.x < v.max.x)
      offset.x = v.max.x - b.max.x;
  }
  if (vertical) {
    if (b.max.y < v.max.y)
      offset.y = v.max.y - b.max.y;
    else if (b.min.y > v.min.y)
      offset.y = v.min.y - b.min.y;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vector2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  // A locked axis keeps its present position, so callers may pass any value for it.
  if (!horizontal) p.x = c->anchoredPosition.x;
  if (!vertical) p.y = c->anchoredPosition.y;
  if (p == c->anchoredPosition) return;
  // Written before the event, because normalizedPosition() reads the position back from the
  // content.
  c->anchoredPosition = p;
  onValueChanged.Invoke(normalizedPosition());
}

// Stops a running fling before a new drag begins.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content || !isActiveAndEnabled()) return;
  // From the press point, not from where the drag threshold was crossed, so the content
  // stays under the finger.
  pointerStart_ = View()->ScreenToLocal(e.pressPosition);
  contentStart_ = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vector2 local = View()->ScreenToLocal(e.position);
  // Measured from the drag's start rather than added frame by frame, so the rubber band's
  // shortening does not build up.
  Vector2 pos = contentStart_ + (local - pointerStart_);
  Vector2 offset = CalculateOffset(pos);
  // Pull back to the edge first; Elastic then gives part of the overshoot back. The offset is
  // negative when the content is too far right or up, hence the subtraction below.
  pos += offset;
  if (movementType == MovementType::Elastic) {
    Bounds v = ViewBounds();
    if (offset.x != 0) pos.x -= RubberDelta(offset.x, v.max.x - v.min.x);
    if (offset.y != 0) pos.y -= RubberDelta(offset.y, v.max.y - v.min.y);
  }
  SetContentPosition(pos);
}

// velocity is left as it is, so LateUpdate carries the movement on.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!content) return;
  Vector2 delta = e.scrollDelta;
  // A wheel scrolls the only axis there is.
  if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
  if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
  delta.y = -delta.y;  // wheel up moves the content down, showing what is above
  Vector2 pos = content->anchoredPosition + delta * scrollSensitivity * 20.0f;
  // Elastic content may be wheeled past its edge here; LateUpdate springs it back.
  if (movementType == MovementType::Clamped) pos += CalculateOffset(pos);
  SetContentPosition(pos);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  float dt = gameObject()->engine().time().unscaledDeltaTime;
  Vector2 pos = c->anchoredPosition;
  Vector2 offset = CalculateOffset(pos);
  // Content at rest within its bounds skips this block and raises no event.
  if (!dragging_ && dt > 0 && (offset.x != 0 || offset.y != 0 || velocity.x != 0 || velocity.y != 0)) {
    for (int axis = 0; axis < 2; ++axis) {
      float& p = axis == 0 ? pos.x : pos.y;
      float& v = axis == 0 ? velocity.x : velocity.y;
      float off = axis == 0 ? offset.x : offset.y;
      // Chosen per axis: one can spring back while the other still coasts.
      if (movementType == MovementType::Elastic && off != 0) {
        float speed = v;
        float smooth = elasticity > 0 ? elasticity : 0.0001f;
        p = Mathf::SmoothDamp(p, p + off, speed, smooth, Mathf::Infinity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        v = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the decay independent of frame rate: two steps of 0.5 s at
        // 0.135 keep 0.367 each, which multiply to 0.135.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) pos += CalculateOffset(pos);
    SetContentPosition(pos);
  }
  // Blends in the latest speed, with weight 0.2 at dt = 0.02, which smooths out jitter. Holding
  // still before release lets the velocity fade, so the content is not flung.
  if (dragging_ && inertia && dt > 0) {
    Vector2 now = c->anchoredPosition;
    Vector2 fresh = hasPrev_ ? (now - prevPosition_) / dt : Vector2{};
    velocity = Vector2::Lerp(velocity, fresh, dt * 10);
  }
  // Recorded outside drags too, so the first sample of a drag spans one frame and not the time
  // since the last drag.
  prevPosition_ = c->anchoredPosition;
  hasPrev_ = true;
  if (!horizontal) velocity.x = 0;
  if (!vertical) velocity.y = 0;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {};
  // Movement that happens while disabled must not count as speed on the next enable.
  hasPrev_ = false;
}

Vector2 ScrollRect::normalizedPosition() const {
  Vector2 out;
  RectTransform* c = content.get();
  if (!c) return out;
  Bounds v = ViewBounds();
  Bounds b = ContentBounds(c->anchoredPosition);
  float sx = (b.max.x - b.min.x) - (v.max.x - v.min.x);
  float sy = (b.max.y - b.min.y) - (v.max.y - v.min.y);
  // With content 300 wide, a view of 100 and the content's left edge 50 left of the view's: 50 /
  // 200 = 0.25. Overshoot gives values outside 0 to 1. Without scrollable length the division is
  // replaced by a plain 0 or 1.
  out.x = sx > 0 ? (v.min.x - b.min.x) / sx : (v.min.x > b.min.x ? 1.0f : 0.0f);
  out.y = sy > 0 ? (v.min.y - b.min.y) / sy : (v.min.y > b.min.y ? 1.0f : 0.0f);
  return out;
}

// Inverts normalizedPosition by shifting the content by the distance between wanted and present
// lower-left corner. p is not clamped, and velocity is cleared on both axes so a fling cannot
// carry the content off again.
void ScrollRect::SetNormalizedPosition(Vector2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 pos = c->anchoredPosition;
  Bounds v = ViewBounds();
  Bounds b = ContentBounds(pos);
  float sx = (b.max.x - b.min.x) - (v.max.x - v.min.x);
  float sy = (b.max.y - b.min.y) - (v.max.y - v.min.y);
  // Where the content's lower-left must sit for the requested position.
  if (horizontal) pos.x += (v.min.x - p.x * sx) - b.min.x;
  if (vertical) pos.y += (v.min.y - p.y * sy) - b.min.y;
  SetContentPosition(pos);
  velocity = {};
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

}  // namespace engine
