#pragma once
// The layout pass's per-object view of the interface components, rebuilt when the
// object's component list changes, so a frame does not search every component again.
#include <vector>

namespace engine {

class Graphic;
class Selectable;
class CanvasGroup;
class RectMask2D;
class SafeAreaFitter;
class Canvas;
class GridLayoutGroup;

struct UiNodeCache {
  // Sum of the components' instance ids: changes whenever one is added or removed.
  unsigned long long signature = ~0ull;
  std::vector<Graphic*> graphics;
  std::vector<Selectable*> selectables;
  CanvasGroup* group = nullptr;
  RectMask2D* mask = nullptr;
  SafeAreaFitter* safeArea = nullptr;
  Canvas* canvas = nullptr;
  GridLayoutGroup* grid = nullptr;
};

}  // namespace engine
