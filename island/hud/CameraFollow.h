#pragma once
// Keeps an overhead camera (the minimap's) above the player, at a fixed height or a
// height above the player's.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
class TweenPath;
}  // namespace engine

class CameraFollow : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> Player;
  float CameraHigh = 100;
  bool IsPlayerY = false;

  void Start() override;
  void FixedUpdate() override;

 private:
  void Follow();
  engine::Ref<engine::Transform> _trans;
  engine::Vector3 SetVec;
};

// Keeps the waypoints of a tween path on the "Default" ground, every frame.
class SetTweenPoint : public engine::Behaviour {
 public:
  engine::Ref<engine::TweenPath> PathSet;
  void Update() override;
};
