/*
 * Turns a contact with terrain into a footprint: a ray along forward finds the point and normal,
 * and a copy of the mark, or this object, is put there.
 */
#include "island/hud/FootStepTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/TerrainCollider.h"

using namespace engine;

void FootStepTrigger::Awake() { stepLayer = LayerMask::NameToLayer("Land"); }

void FootStepTrigger::OnTriggerEnter(Collider* other) {
  if (!other || !dynamic_cast<TerrainCollider*>(other)) return;
  const Vector3 forward = transform()->forward();
  RaycastHit hit;
  // A negative index means the layer was not found; it is tested first because it must not reach
  // the shift.
  if (stepLayer < 0 ||
      !Physics::Raycast(transform()->position() - forward * 0.1f, forward, hit, 10, 1 << stepLayer))
    return;
  // On flat ground with forward straight down, the correction is the identity.
  const Quaternion rotation = Quaternion::FromToRotation(-forward, hit.normal) * transform()->localRotation();
  if (stepMark.build) {
    if (GameObject* mark = Instantiate(stepMark, hit.point, rotation)) engine::Destroy(mark, timeToDestroy);
  } else {
    transform()->SetPositionAndRotation(hit.point, rotation);
    engine::Destroy(gameObject(), timeToDestroy);
  }
}
