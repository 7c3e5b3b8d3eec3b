#pragma once
// A Catmull-Rom curve through waypoints in full 3D. The curve passes through every
// waypoint; the ends are extended by mirroring the neighbouring waypoint so the first
// and last segments are as smooth as the rest.
//
// Tweens move along it at constant speed: the length is measured with a fixed number of
// straight subdivisions per segment (8), and a percentage of that length maps to a
// curve parameter through the measured table.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class CatmullRomPath {
 public:
  static constexpr int kSubdivisionsPerSegment = 8;

  CatmullRomPath() = default;
  // Needs two waypoints or more to be a path; with fewer, valid() is false and every
  // point is the single waypoint (or zero).
  explicit CatmullRomPath(std::vector<Vector3> waypoints);

  bool valid() const { return waypoints_.size() >= 2; }
  const std::vector<Vector3>& waypoints() const { return waypoints_; }
  int segmentCount() const { return valid() ? static_cast<int>(waypoints_.size()) - 1 : 0; }
  float length() const { return length_; }

  // The curve at parameter s in [0, 1]; waypoint i sits at s = i / segmentCount.
  Vector3 Evaluate(float s) const;
  // Parameter at `percent` of the measured length.
  float ParameterAtPercent(float percent) const;
  Vector3 PointAtPercent(float percent) const { return Evaluate(ParameterAtPercent(percent)); }
  // Index of the last waypoint reached at parameter s (segmentCount at the end).
  int WaypointAt(float s) const;

 private:
  std::vector<Vector3> waypoints_;
  std::vector<Vector3> control_;  // waypoints with one mirrored point on each end
  std::vector<float> cumulative_;  // length at each subdivision sample
  float length_ = 0;
};

}  // namespace engine
