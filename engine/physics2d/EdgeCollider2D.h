#pragma once
// An open line through local points, solid from both sides: what a drawn stroke turns
// into. Points closer together than half a centimetre are merged; fewer than two points
// collide with nothing. `edgeRadius` rounds and thickens the line.
#include <vector>

#include "engine/physics2d/Collider2D.h"

namespace engine {

class EdgeCollider2D final : public Collider2D {
 public:
  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> points) { points_ = std::move(points); MarkShapeDirty(); }
  int pointCount() const { return static_cast<int>(points_.size()); }
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float r) { edgeRadius_ = r < 0 ? 0 : r; MarkShapeDirty(); }

 private:
  std::vector<Vector2> points_{{-0.5f, 0}, {0.5f, 0}};
  float edgeRadius_ = 0;
};

}  // namespace engine
