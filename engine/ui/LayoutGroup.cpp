/*
 * Turns a width and a child count into grid rows and columns, and writes anchors, size and
 * position into each active child. ColumnsFor is shared by measuring and placing, so both wrap
 * alike, and its result is at least 1.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

int GridLayoutGroup::ColumnsFor(float width) const {
  if (columns > 0) return columns;
  float inner = width - paddingLeft - paddingRight;
  float step = cellSize.x + spacing.x;
  if (step <= 0) return 1;
  // The last cell needs no gap after it, hence the extra spacing: inner 320, cells 100 and gap 10
  // give 330 / 110 = 3.
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step)));
}

Vector2 GridLayoutGroup::ContentSize(int count, float width) const {
  int cols = ColumnsFor(width);
  // Rounds up, so 7 children in 3 columns take 3 rows.
  int rows = count > 0 ? (count + cols - 1) / cols : 0;
  int usedCols = std::min(count, cols);
  float w = paddingLeft + paddingRight + usedCols * cellSize.x + std::max(0, usedCols - 1) * spacing.x;
  float h = paddingTop + paddingBottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  return {w, h};
}

void GridLayoutGroup::Arrange(RectTransform& self) const {
  Rect r = self.rect();
  int cols = ColumnsFor(r.width);
  int i = 0;
  for (Transform* child : self.transform()->children()) {
    GameObject* go = child->gameObject();
    // Skipped children do not advance the index and leave no hole.
    if (!go->activeSelf() || go->IsDestroyRequested()) continue;
    RectTransform* c = RectTransform::Of(go);
    int row = i / cols, col = i % cols;
    c->anchorMin = c->anchorMax = {0, 1};
    c->sizeDelta = cellSize;
    // Measured to the cell's pivot from the parent's top-left corner.
    c->anchoredPosition = {paddingLeft + col * (cellSize.x + spacing.x) + cellSize.x * c->pivot.x,
                           -(paddingTop + row * (cellSize.y + spacing.y)) - cellSize.y * (1 - c->pivot.y)};
    ++i;
  }
}

}  // namespace engine
