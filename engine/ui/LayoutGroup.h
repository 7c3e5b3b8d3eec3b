#pragma once
// Arranges the active children of its object in a grid of fixed cells, row by row from
// the top-left corner (one column makes a vertical list, one row a horizontal strip).
// With `fitContent` the object's own height becomes what the rows need, which is what
// a scroll view's content wants. Runs in the layout pass, so added,
// removed or hidden children are re-flowed the next frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

class GridLayoutGroup final : public Behaviour {
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  // Cells per row; 0 fits as many as the width allows.
  int columns = 1;
  bool fitContent = true;

  // Columns actually used for a rect this wide.
  int ColumnsFor(float width) const;
  // The size the cells need for `count` children.
  Vector2 ContentSize(int count, float width) const;
  // Places the children (called by the layout pass).
  void Arrange(RectTransform& self) const;
};

}  // namespace engine
