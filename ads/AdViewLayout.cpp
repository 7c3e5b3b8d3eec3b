/*
 * Works out where house-ad elements land inside their parent and how a scaled container moves its
 * children.
 */
#include "ads/AdViewLayout.h"

using engine::Rect;
using engine::Vector2;

Rect AdRect::Resolve(const Rect& parent) const {
  Vector2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  Vector2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  // sizeDelta is added to the span between the anchors: with both at 0.5 the span is 0 and
  // sizeDelta is the whole size.
  Vector2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
  Vector2 ref{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x, lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y};
  return {ref.x - pivot.x * size.x, ref.y - pivot.y * size.y, size.x, size.y};
}

Rect ScaleAbout(const Rect& child, const Rect& inner, Vector2 pivot, float scale) {
  // The pivot point stays put: at scale 0.5, a child 40 to its right lands 20 to its right.
  Vector2 p{inner.x + pivot.x * inner.width, inner.y + pivot.y * inner.height};
  return {p.x + (child.x - p.x) * scale, p.y + (child.y - p.y) * scale, child.width * scale, child.height * scale};
}
