#include "content/talking/ViewRim.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace outdoor {

namespace {

constexpr const char* kRim = "_Rim";

template <class F>
void ForEachRimmed(GameObject* dinosaur, F&& f) {
  if (!dinosaur) return;
  for (auto* r : dinosaur->GetComponentsInChildren<SkinnedMeshRenderer>())
    if (r->propertyBlock().HasFloat(kRim)) f(*r);
}

}  // namespace

void ViewRim::LateUpdate() {
  Camera* cam = Camera::main();
  if (!cam) return;
  // Flat on the ground: a camera above the dinosaur sees neither its front nor its back.
  Vector3 facing = transform()->forward();
  Vector3 toCamera = cam->transform()->position() - transform()->position();
  facing.y = toCamera.y = 0;
  if (facing.sqrMagnitude() < 1e-6f || toCamera.sqrMagnitude() < 1e-6f) return;
  const float behind = std::clamp(-Vector3::Dot(facing.normalized(), toCamera.normalized()), 0.0f, 1.0f);
  // Side views keep the full rim; only a view well round the back softens it.
  const float t = std::clamp((behind - 0.3f) / 0.6f, 0.0f, 1.0f);
  const float rim = front + (back - front) * t * t * (3 - 2 * t);
  ForEachRimmed(gameObject(), [rim](SkinnedMeshRenderer& r) {
    MaterialPropertyBlock block;
    r.GetPropertyBlock(block);
    block.SetFloat(kRim, rim);
    r.SetPropertyBlock(block);
  });
}

float TalkingBodyRim(GameObject* dinosaur) {
  float rim = -1;
  ForEachRimmed(dinosaur, [&rim](SkinnedMeshRenderer& r) { rim = std::max(rim, r.propertyBlock().GetFloat(kRim)); });
  return rim;
}

}  // namespace outdoor
