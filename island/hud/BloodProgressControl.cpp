/*
 * Clones the bar template under this object and binds the copy to a target. Callers reach it
 * through the static Instance, which is set in Awake, and have to be ready for a null result.
 */
#include "island/hud/BloodProgressControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "island/hud/EnergyBarFollow.h"
#include "engine/core/SingleInstance.h"

using namespace engine;

Ref<BloodProgressControl> BloodProgressControl::Instance;

namespace {
}

void BloodProgressControl::Awake() {
  ClaimInstance<&Instance>(this, SecondInstance::Replaces);
}


EnergyBarFollow* BloodProgressControl::GetBloodFollow(Transform* target, const Vector3& offset) {
  if (!BloodProgress.build) {
    Log::Error("BloodProgressControl has no bar template");
    return nullptr;
  }
  GameObject* bar = Instantiate(BloodProgress, {}, Quaternion::identity(), transform());
  auto* follow = bar ? bar->GetComponent<EnergyBarFollow>() : nullptr;
  if (!follow) {
    Log::Error("The bar template has no EnergyBarFollow");
    return nullptr;
  }
  // The bar's LateUpdate returns early until followObject is set.
  follow->followObject = target;
  follow->offset = offset;
  return follow;
}
