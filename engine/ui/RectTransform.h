#pragma once
// The rectangle of an interface object inside its parent's rectangle. Lives next to
// the object's Transform (every UI object has both): the Transform keeps the local
// position, rotation and scale that tweens and scripts move, the RectTransform keeps
// anchors, pivot, anchored position and size, and the UI layout pass writes the local
// position from them. A script or tween that sets the Transform's local position is
// picked up by the next layout pass as a new anchored position.
//
// Units are canvas units (reference pixels when the canvas scales with the screen).
// Screen values are pixels with the origin at the bottom left.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;
class UiSystem;
struct UiNodeCache;

// 2D affine map from an object's local space (origin at its pivot) to screen pixels.
struct UiMatrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty
  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  UiMatrix operator*(const UiMatrix& o) const;
  UiMatrix Inverse() const;
  bool IsAxisAligned() const { return b == 0 && c == 0 && a > 0 && d > 0; }
  float ScaleX() const;
  // Clockwise screen rotation in degrees, as overlay quads take it.
  float RotationDegrees() const;
};

class RectTransform final : public Component {
 public:
  RectTransform();
  ~RectTransform() override;

  // The usual one-call accessor: the object's RectTransform, added when missing.
  static RectTransform* Of(GameObject* go);

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};

  // Edges relative to the anchors: lower-left and upper-right corners.
  Vector2 offsetMin() const { return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y}; }
  Vector2 offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
  }
  void SetOffsetMin(Vector2 value);
  void SetOffsetMax(Vector2 value);
  void SetAnchors(Vector2 min, Vector2 max) { anchorMin = min; anchorMax = max; }
  // Stretches over the whole parent with the given inset on each side.
  void Stretch(float inset = 0);
  enum class Axis { Horizontal, Vertical };
  // Makes the rect `size` long on `axis` whatever its anchors are.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in local space (origin at the pivot), computed from the parent's rect
  // now, so it is right even before the next layout pass.
  Rect rect() const;
  // The point of the parent's rect (parent-local) that anchoredPosition is measured from.
  Vector2 AnchorReference() const;
  RectTransform* parentRect() const;

  // Sets the Transform's local position and takes it as the new anchored position.
  void SetLocalPosition(const Vector3& p);

  // Results of the last layout pass: the map to screen pixels, the four corners in
  // screen pixels (bottom-left, top-left, top-right, bottom-right, as world corners are
  // listed for screen-space canvases) and their bounding box.
  const UiMatrix& localToScreen() const { return toScreen_; }
  void GetWorldCorners(Vector3 corners[4]) const;
  Rect ScreenRect() const;
  Vector2 ScreenCenter() const { return ScreenRect().center(); }
  // A screen point in this rect's local space (origin at the pivot).
  Vector2 ScreenToLocal(Vector2 screen) const;
  bool ContainsScreenPoint(Vector2 screen) const;
  // Whether a layout pass placed it (it is under an enabled canvas and active).
  bool laidOut() const { return laidOut_; }

 private:
  friend class UiSystem;
  Rect rect_;
  UiMatrix toScreen_;
  bool laidOut_ = false;
  bool written_ = false;
  Vector2 lastWritten_;
  Vector2 lastAnchorRef_;
  UiNodeCache* cache_ = nullptr;  // owned; the layout pass's view of the object's components
};

}  // namespace engine
