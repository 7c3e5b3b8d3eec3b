#pragma once
// Walks its object over the navigation mesh to a destination: plans a path, follows
// its corners at `speed` with `acceleration`, turns toward where it goes at
// `angularSpeed`, stays on the mesh surface, and stops `stoppingDistance` short of the
// end. Paths are planned at once, so `pathPending` is false after SetDestination
// returns.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshAgent final : public Behaviour {
 public:
  float speed = 3.5f;
  float angularSpeed = 120;  // degrees per second
  float acceleration = 8;
  float stoppingDistance = 0;
  bool autoBraking = true;
  bool updatePosition = true;
  bool updateRotation = true;
  float radius = 0.5f;
  float height = 2;

  // Plans a path; false when there is no mesh near the agent or the destination (the
  // agent then keeps still and pathStatus is PathInvalid).
  bool SetDestination(const Vector3& target);
  const Vector3& destination() const { return destination_; }
  // The path's end: the destination, or the nearest reachable point for a partial path.
  Vector3 pathEndPosition() const { return path_.corners.empty() ? destination_ : path_.corners.back(); }
  bool CalculatePath(const Vector3& target, NavMeshPath& path);
  void SetPath(const NavMeshPath& path);
  const NavMeshPath& path() const { return path_; }
  void ResetPath();
  // Puts the agent at a point on the mesh, dropping its path.
  bool Warp(const Vector3& position);

  bool hasPath() const { return hasPath_; }
  bool pathPending() const { return false; }
  NavMeshPathStatus pathStatus() const { return path_.status; }
  // Along the path from the agent to its end; infinity without a path.
  float remainingDistance() const;
  bool isStopped = false;
  const Vector3& velocity() const { return velocity_; }
  const Vector3& nextPosition() const { return nextPosition_; }
  bool isOnNavMesh() const { return polyRef_ != 0; }

  // Called by NavMeshSystem after it rebuilt the mesh: finds the agent's polygon on the
  // new mesh and keeps its path.
  void OnNavMeshRebuilt();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Vector3 destination_;
  NavMeshPath path_;
  int corner_ = 0;  // the corner being walked to
  bool hasPath_ = false;
  Vector3 velocity_;
  Vector3 nextPosition_;
  uint32_t polyRef_ = 0;
};

}  // namespace engine
