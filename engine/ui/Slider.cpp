/*
 * Holds a number in a range and ties it to pointer input and to the anchors of a fill and a
 * handle. Input runs from OnPointerDown or OnDrag through UpdateDrag, which turns the pointer
 * position into a fraction, to SetNormalizedValue and then Set. Set clamps, stores, redraws and
 * notifies, in that order, so listeners see the finished state.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
bool IsHorizontal(Slider::Direction d) { return d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft; }
bool IsReversed(Slider::Direction d) { return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom; }
}  // namespace

float Slider::ClampValue(float v) const {
  // NaN would pass through the clamp, so non-finite input falls back to min_.
  if (!std::isfinite(v)) v = min_;
  // The bounds may be given in reverse; Clamp needs them sorted.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = Mathf::Clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  return v;
}

void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
  UpdateVisuals();
}
// Re-clamping can change the value and so notify: at value 8, lowering the maximum to 5 stores 5
// and raises the event.
void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
  whole_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  float nv = ClampValue(v);
  if (nv == value_) {
    // The anchors can be out of date even when the value is not: at value 5, moving the maximum
    // from 10 to 20 takes the fill from 0.5 to 0.25.
    UpdateVisuals();
    return;
  }
  value_ = nv;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (min_ == max_) return 0;
  return Mathf::InverseLerp(min_, max_, value_);
}

void Slider::SetNormalizedValue(float n) { SetValue(min_ + (max_ - min_) * Mathf::Clamp01(n)); }

// The fill stretches from its starting edge, while the handle has both anchors at one point. At n
// = 0.25 reversed, the fill spans 0.75 to 1 and the handle sits at 0.75.
void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool horizontal = IsHorizontal(direction);
  bool reversed = IsReversed(direction);
  if (RectTransform* fill = fillRect.get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    float& lo = horizontal ? amin.x : amin.y;
    float& hi = horizontal ? amax.x : amax.y;
    if (reversed)
      lo = 1 - n;
    else
      hi = n;
    fill->anchorMin = amin;
    fill->anchorMax = amax;
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    float pos = reversed ? 1 - n : n;
    if (horizontal) {
      amin.x = amax.x = pos;
    } else {
      amin.y = amax.y = pos;
    }
    handle->anchorMin = amin;
    handle->anchorMax = amax;
  }
}

// The parent of the handle or fill, because their anchors are fractions of that parent; the
// pointer must be measured in the same rect.
RectTransform* Slider::ClickRect() const {
  if (RectTransform* h = handleRect.get())
    if (RectTransform* p = h->parentRect()) return p;
  if (RectTransform* f = fillRect.get())
    if (RectTransform* p = f->parentRect()) return p;
  return RectTransform::Of(gameObject());
}

void Slider::UpdateDrag(const PointerEventData& e) {
  RectTransform* area = ClickRect();
  if (!area || !area->laidOut()) return;
  Rect r = area->rect();
  Vector2 local = area->ScreenToLocal(e.position) - offset_;
  bool horizontal = IsHorizontal(direction);
  float extent = horizontal ? r.width : r.height;
  if (extent <= 0) return;
  float n = horizontal ? (local.x - r.x) / r.width : (local.y - r.y) / r.height;
  n = Mathf::Clamp01(n);
  SetNormalizedValue(IsReversed(direction) ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (!IsInteractable()) return;
  Selectable::OnPointerDown(e);
  offset_ = {};
  // A press on the handle keeps the handle under the finger instead of jumping its
  // centre there.
  RectTransform* h = handleRect.get();
  RectTransform* area = ClickRect();
  if (h && area && h->laidOut() && h->ContainsScreenPoint(e.position)) {
    // Remembers the grip without changing the value. Grabbed 4 right of centre, a later pointer at
    // 54 counts as 50.
    Vector2 inHandle = h->ScreenToLocal(e.position) - h->rect().center();
    offset_ = inHandle;
  } else {
    UpdateDrag(e);
  }
}

void Slider::OnDrag(PointerEventData& e) {
  // Checked on each drag event, so a slider switched off in mid-drag stops following.
  if (!IsInteractable()) return;
  UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Stored directly, so enabling raises no event.
  value_ = ClampValue(value_);
  UpdateVisuals();
}

}  // namespace engine
