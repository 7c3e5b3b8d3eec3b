#pragma once
// A free-look orbit camera: it circles a followed object at a heading given in degrees
// (the horizontal axis) and slides between a low, a middle and a high orbit (the
// vertical axis, 0 at the bottom, 1 at the top). Game code steers it only by adding to
// the two axis values; the rig keeps them within their limits every frame, follows the
// target with damping so a jolting body does not shake the picture, and keeps the
// camera above the ground it is given.
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

struct CameraAxis {
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  // Wrapping axes (a heading) run round from maxValue back to minValue; the others stop
  // at their ends.
  bool wrap = false;
  // Brings `value` into its range; a wrapping axis keeps its direction.
  void Limit();
};

class FreeLookCamera : public Behaviour {
 public:
  struct Orbit {
    float height = 2;  // above the target's position
    float radius = 6;  // horizontal distance from it
  };

  Ref<Transform> follow;
  // The point looked at, above the followed object's position (world units, before scale).
  float lookHeight = 1;
  Orbit topRig{6, 4};
  Orbit middleRig{2.5f, 8};
  Orbit bottomRig{0.5f, 6};
  // Orbits and look height are multiplied by this (a big dinosaur wants a wider ring).
  float scale = 1;
  CameraAxis xAxis{0, -180, 180, true};
  CameraAxis yAxis{0.5f, 0, 1, false};
  // Seconds the followed point takes to close about two thirds of a gap; 0 snaps.
  float positionDamping = 0.12f;
  // Height of the ground under a world point, or empty for no ground; the camera
  // stays `groundClearance` above it.
  std::function<float(const Vector3&)> groundHeight;
  float groundClearance = 0.6f;

  // Jumps to the current goal at once (after a teleport or when the scene starts).
  void Snap();
  // Where the camera goes for the current axis values and followed point.
  Vector3 GoalPosition() const;
  // Height and radius of the orbit at vertical axis value `y` (0..1), scaled.
  Orbit OrbitAt(float y) const;
  Vector3 focus() const { return focus_; }

  void Start() override;
  void LateUpdate() override;

 private:
  void Place();
  Vector3 focus_;
  bool placed_ = false;
};

}  // namespace engine
