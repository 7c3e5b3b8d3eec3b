#pragma once
// A test aid: a press of the first mouse button or a tap drops a plain cube at the
// middle of the top edge of the camera's view, `SpwanDistance` in front of it.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

class TestSpawn : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> _Camera;
  float SpwanDistance = 50;
  engine::Vector3 SpawnTrans;  // not used

  void Update() override;

  // The four corners of the camera's view at depth `d`: top left, top right, bottom
  // right, bottom left.
  static void ViewCorners(const engine::Camera& camera, float d, engine::Vector3 out[4]);
};
