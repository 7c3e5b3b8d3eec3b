#pragma once
// The navigation mesh of the current scene, in the usual spelling: paths, nearest
// points, and the settings the mesh is built with. The mesh itself lives on the
// engine's NavMeshSystem; these free functions ask the current engine's.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.6f;     // highest step an agent walks up
  float agentSlope = 45;       // steepest walkable slope, degrees
  float cellSize = 0.25f;      // horizontal voxel size
  float cellHeight = 0.2f;
  float minRegionArea = 8;     // in cells², smaller islands of mesh are dropped
  float maxEdgeLength = 12;    // world units
};

enum class NavMeshPathStatus {
  PathComplete,  // reaches the destination
  PathPartial,   // ends at the reachable point nearest the destination
  PathInvalid,   // no path (no mesh, or no mesh near start or destination)
};

struct NavMeshPath {
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
  // Length along the corners.
  float Length() const;
};

struct NavMeshHit {
  Vector3 position;
  float distance = Mathf::Infinity;
  bool hit = false;
};

namespace NavMesh {
inline constexpr int AllAreas = -1;
// The nearest point on the mesh within `maxDistance` of `sourcePosition`.
bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask = AllAreas);
// A path between two points (each snapped to the mesh within a short distance). True
// when a path exists, complete or partial.
bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask, NavMeshPath& path);
}  // namespace NavMesh

}  // namespace engine
