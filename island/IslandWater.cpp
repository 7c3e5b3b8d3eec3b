/*
 * Writes the water's surface height into the record of a creature on each stay callback, and
 * resets it on exit.
 */
#include "island/IslandWater.h"

#include "creature/shared.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/terrain/WaterVolume.h"

namespace island {

namespace {

// The record is sought on the root, as the collider may belong to a child object.
shared* CreatureOf(engine::Collider* other) {
  if (!other) return nullptr;
  engine::Transform* root = other->transform()->root();
  return root ? RecordOf(root->gameObject()) : nullptr;
}

}  // namespace

void IslandWater::OnTriggerStay(engine::Collider* other) {
  shared* s = CreatureOf(other);
  if (!s) return;
  auto* volume = gameObject()->GetComponent<engine::WaterVolume>();
  // Without a WaterVolume the object's own height serves as the surface.
  s->waterY = volume ? volume->SurfaceHeight() : transform()->position().y;
}

void IslandWater::OnTriggerExit(engine::Collider* other) {
  if (shared* s = CreatureOf(other)) s->waterY = -65536;
}

}  // namespace island
