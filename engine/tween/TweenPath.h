#pragma once
// A designer's waypoint list on a scene object, handed to TweenSystem::MovePath. The
// nodes may be edited at run time (kept on the ground, moved by content); a path tween
// copies them when it starts.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class TweenPath final : public Component {
 public:
  TweenPath() = default;
  explicit TweenPath(std::vector<Vector3> points) : nodes(std::move(points)) {}
  std::string pathName;
  std::vector<Vector3> nodes;  // world positions
};

}  // namespace engine
