/*
 * Puts its object above the player at each physics step; a second class drops path nodes onto the
 * ground by raycast.
 */
#include "island/hud/CameraFollow.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenPath.h"

using namespace engine;

void CameraFollow::Start() {
  _trans = transform();
  Follow();
}

void CameraFollow::FixedUpdate() { Follow(); }

void CameraFollow::Follow() {
  if (!Player || !_trans) return;
  const Vector3 p = Player->position();
  SetVec = {p.x, IsPlayerY ? p.y + CameraHigh : CameraHigh, p.z};
  _trans->SetPosition(SetVec);
}

void SetTweenPoint::Update() {
  if (!PathSet) return;
  const int ground = LayerMask::GetMask({"Default"});
  for (Vector3& node : PathSet->nodes) {
    RaycastHit hit;
    // The ray starts 20 above the node, so a node sunk less than that still finds the surface; a
    // miss leaves it unchanged.
    if (Physics::Raycast(Vector3{node.x, node.y + 20, node.z}, Vector3::down(), hit, 1000, ground))
      node = {node.x, hit.point.y, node.z};
  }
}
