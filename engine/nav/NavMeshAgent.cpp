/*
 * Steers an agent along a list of path corners, one step per frame. NavMeshSystem does the
 * planning and keeps steps on the mesh, while the agent holds the path, the index of the corner it
 * walks to, its velocity and its current polygon. SetDestination stores a path through SetPath,
 * and Update then consumes it. A polygon of 0 means the agent is off the mesh.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshSystem.h"

namespace engine {

namespace {
// Half sizes of the search box, so a point snaps within 2 units sideways and 4 up or down.
const Vector3 kSnapExtents{2, 4, 2};

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

NavMeshSystem& Nav(const Component& c) { return c.gameObject()->engine().System<NavMeshSystem>(); }
}  // namespace

void NavMeshAgent::OnEnable() {
  Nav(*this).Register(this);
  polyRef_ = Nav(*this).FindNearestPoly(transform()->position(), kSnapExtents, nullptr);
  nextPosition_ = transform()->position();
}

void NavMeshAgent::OnNavMeshRebuilt() {
  polyRef_ = Nav(*this).FindNearestPoly(transform()->position(), kSnapExtents, nullptr);
}

void NavMeshAgent::OnDisable() {
  if (auto* nav = gameObject()->engine().FindSystem<NavMeshSystem>()) nav->Unregister(this);
  velocity_ = {};
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) {
  return Nav(*this).CalculatePath(transform()->position(), target, path);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  destination_ = target;
  NavMeshSystem& nav = Nav(*this);
  // An agent enabled before any ground existed has no polygon yet, so look again now.
  if (!polyRef_) polyRef_ = nav.FindNearestPoly(transform()->position(), kSnapExtents, nullptr);
  NavMeshPath p;
  if (!polyRef_ || !nav.CalculatePath(transform()->position(), target, p)) {
    path_.ClearCorners();
    hasPath_ = false;
    return false;
  }
  SetPath(p);
  return true;
}

void NavMeshAgent::SetPath(const NavMeshPath& path) {
  path_ = path;
  hasPath_ = !path_.corners.empty() && path_.status != NavMeshPathStatus::PathInvalid;
  // Corner 0 is normally the path's start, where the agent already stands, so walking begins at
  // corner 1.
  corner_ = path_.corners.size() > 1 ? 1 : 0;
}

void NavMeshAgent::ResetPath() {
  path_.ClearCorners();
  hasPath_ = false;
  corner_ = 0;
  velocity_ = {};
}

bool NavMeshAgent::Warp(const Vector3& position) {
  Vector3 onMesh;
  uint32_t ref = Nav(*this).FindNearestPoly(position, kSnapExtents, &onMesh);
  // The old path goes even when the warp then fails.
  ResetPath();
  if (!ref) {
    polyRef_ = 0;
    return false;
  }
  polyRef_ = ref;
  transform()->SetPosition(onMesh);
  nextPosition_ = onMesh;
  return true;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath_ || path_.corners.empty()) return Mathf::Infinity;
  const Vector3 pos = transform()->position();
  float d = Vector3::Distance(pos, path_.corners[corner_]);
  // With three corners and corner_ at 1, this adds the stretch from 1 to 2 to the distance to
  // corner 1.
  for (size_t i = corner_ + 1; i < path_.corners.size(); ++i) d += Vector3::Distance(path_.corners[i - 1], path_.corners[i]);
  return d;
}

void NavMeshAgent::Update() {
  const float dt = Time::deltaTime();
  if (!hasPath_ || isStopped || dt <= 0) {
    // The path is kept, so clearing isStopped resumes it from rest.
    if (isStopped) velocity_ = {};
    return;
  }
  const auto& corners = path_.corners;
  Vector3 pos = transform()->position();
  const int last = static_cast<int>(corners.size()) - 1;
  // Corners already reached (or passed within this frame's step) give way to the next.
  while (corner_ < last && Flat(pos, corners[corner_]) <= std::max(0.05f, speed * dt)) ++corner_;

  const float remaining = remainingDistance();
  if (remaining <= std::max(stoppingDistance, 0.01f)) {
    velocity_ = {};
    return;
  }
  Vector3 target = corners[corner_];
  Vector3 dir{target.x - pos.x, 0, target.z - pos.z};
  if (dir.sqrMagnitude() < 1e-10f) {
    velocity_ = {};
    return;
  }
  dir = dir.normalized();
  float maxSpeed = speed;
  if (autoBraking) {
    // Brake to reach the stopping point at rest: v² = 2 a d.
    float toStop = std::max(0.0f, remaining - stoppingDistance);
    // With acceleration 8 and 0.25 left, the cap is sqrt(4) + 0.05 = 2.05. The small extra keeps
    // the agent from stalling just short of the end.
    maxSpeed = std::min(speed, std::sqrt(2 * acceleration * toStop) + 0.05f);
  }
  velocity_ = Vector3::MoveTowards(velocity_, dir * maxSpeed, acceleration * dt);
  Vector3 step = velocity_ * dt;
  float toEnd = remaining - stoppingDistance;
  // On the last leg the step is cut to what is left, so a long frame can't overshoot.
  if (corner_ == last && step.magnitude() > toEnd) step = step.normalized() * std::max(0.0f, toEnd);

  // Updates polyRef_ to the polygon reached and takes the height from the mesh, since the step
  // itself is flat.
  Vector3 next = Nav(*this).MoveAlongSurface(polyRef_, pos, pos + step);
  nextPosition_ = next;
  if (updatePosition) transform()->SetPosition(next);
  if (updateRotation) {
    Vector3 flat{velocity_.x, 0, velocity_.z};
    // Below 0.01 units per second the direction means little, so the agent keeps its facing.
    if (flat.sqrMagnitude() > 1e-4f) {
      Quaternion want = Quaternion::LookRotation(flat);
      transform()->SetRotation(Quaternion::RotateTowards(transform()->rotation(), want, angularSpeed * dt));
    }
  }
}

}  // namespace engine
