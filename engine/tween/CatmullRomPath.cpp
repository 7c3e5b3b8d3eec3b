/*
 * The constructor pads the waypoints, then samples the curve into a table of running lengths.
 * Queries by percentage search that table for a curve parameter, and Evaluate turns the parameter
 * into a point. The control points must be complete before the sampling, because it calls Evaluate
 * itself.
 */
#include "engine/tween/CatmullRomPath.h"

#include <algorithm>
#include <cmath>

namespace engine {

CatmullRomPath::CatmullRomPath(std::vector<Vector3> waypoints) : waypoints_(std::move(waypoints)) {
  if (!valid()) return;
  const size_t n = waypoints_.size();
  control_.reserve(n + 2);
  // Twice the end minus its neighbour: waypoints at x = 0 and x = 3 give an extra point at x = -3.
  control_.push_back(waypoints_[0] * 2.0f - waypoints_[1]);
  control_.insert(control_.end(), waypoints_.begin(), waypoints_.end());
  control_.push_back(waypoints_[n - 1] * 2.0f - waypoints_[n - 2]);

  const int samples = segmentCount() * kSubdivisionsPerSegment;
  // One entry more than the samples, for the zero at the start: three waypoints make 2 segments,
  // 16 samples and 17 entries.
  cumulative_.resize(samples + 1);
  cumulative_[0] = 0;
  Vector3 prev = Evaluate(0);
  for (int i = 1; i <= samples; ++i) {
    Vector3 p = Evaluate(static_cast<float>(i) / samples);
    cumulative_[i] = cumulative_[i - 1] + (p - prev).magnitude();
    prev = p;
  }
  length_ = cumulative_.back();
}

Vector3 CatmullRomPath::Evaluate(float s) const {
  if (!valid()) return waypoints_.empty() ? Vector3::zero() : waypoints_[0];
  const int segments = segmentCount();
  s = std::clamp(s, 0.0f, 1.0f);
  float x = s * segments;
  // At s = 1 the floor equals the segment count, which would read past control_; the min keeps the
  // last segment and u becomes 1.
  int seg = std::min(static_cast<int>(std::floor(x)), segments - 1);
  float u = x - seg;
  const Vector3& a = control_[seg];
  const Vector3& b = control_[seg + 1];
  const Vector3& c = control_[seg + 2];
  const Vector3& d = control_[seg + 3];
  float u2 = u * u, u3 = u2 * u;
  return ((a * -1.0f + b * 3.0f - c * 3.0f + d) * u3 + (a * 2.0f - b * 5.0f + c * 4.0f - d) * u2 +
          (c - a) * u + b * 2.0f) *
         0.5f;
}

float CatmullRomPath::ParameterAtPercent(float percent) const {
  if (!valid()) return 0;
  percent = std::clamp(percent, 0.0f, 1.0f);
  const int samples = static_cast<int>(cumulative_.size()) - 1;
  if (length_ <= 0) return percent;  // all waypoints on one spot
  float target = percent * length_;
  // Finds the first sample at or past the target, then interpolates from the one before. With
  // lengths 0, 1, 3 and a target of 2, hi is 2, f is 0.5 and the result is 1.5 / 2 = 0.75.
  auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), target);
  int hi = static_cast<int>(it - cumulative_.begin());
  if (hi <= 0) return 0;
  if (hi > samples) return 1;
  int lo = hi - 1;
  float span = cumulative_[hi] - cumulative_[lo];
  float f = span > 0 ? (target - cumulative_[lo]) / span : 0;
  return (lo + f) / samples;
}

int CatmullRomPath::WaypointAt(float s) const {
  if (!valid()) return 0;
  const int segments = segmentCount();
  if (s >= 1) return segments;
  // A hair of tolerance so the float parameter of a waypoint counts as reaching it.
  return std::clamp(static_cast<int>(std::floor(s * segments + 1e-4f)), 0, segments);
}

}  // namespace engine
