#pragma once
// The house-ad views' own small layout: rectangles anchored in their parent as the
// interface lays out its elements (anchors, pivot, anchored position, size), pictures
// and labels. Canvas units are screen pixels with the origin at the bottom left.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

struct AdRect {
  engine::Vector2 anchorMin{0.5f, 0.5f};
  engine::Vector2 anchorMax{0.5f, 0.5f};
  engine::Vector2 pivot{0.5f, 0.5f};
  engine::Vector2 anchoredPosition{0, 0};
  engine::Vector2 sizeDelta{100, 100};
  float scale = 1;  // uniform scale of what is laid out inside it

  // The rectangle inside `parent` (before this rect's own scale).
  engine::Rect Resolve(const engine::Rect& parent) const;
  void SetAnchorsAndPivot(engine::Vector2 v) { anchorMin = anchorMax = pivot = v; }
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
};

// Maps a child laid out in `inner` (the resolved rect of a scaled container) to screen:
// scaled about the container's pivot.
engine::Rect ScaleAbout(const engine::Rect& child, const engine::Rect& inner, engine::Vector2 pivot, float scale);

struct AdImage {
  AdRect rect;
  engine::SpritePtr sprite;
  engine::Color color{1, 1, 1, 1};
  bool enabled = true;
};

struct AdLabel {
  AdRect rect;
  std::string text;
  engine::Color color{0.1f, 0.1f, 0.12f, 1};
};

// A rectangle on an object, for containers that scripts place (UIPositionNative).
class AdRectTransform final : public engine::Component {
 public:
  AdRect rect;
};
