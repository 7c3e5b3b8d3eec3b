#pragma once
// Reading a dinosaur's skin in tests: its body renderer, and where the GPU puts each
// vertex with the bones as they stand.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace animtest {

inline engine::SkinnedMeshRenderer* BodySkin(engine::GameObject* dino) {
  for (auto* r : dino->GetComponentsInChildren<engine::SkinnedMeshRenderer>())
    if (r->gameObject()->name() == "body_part") return r;
  return nullptr;
}

inline std::vector<engine::Vector3> Skinned(const engine::SkinnedMeshRenderer& r) {
  std::vector<engine::Matrix4x4> m;
  r.SkinMatrices(m);
  const engine::Mesh& mesh = *r.mesh();
  std::vector<engine::Vector3> out(mesh.vertices.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const engine::BoneWeight& w = mesh.boneWeights[i];
    for (int k = 0; k < 4; ++k)
      if (w.weight[k] > 0) out[i] += m[w.boneIndex[k]].MultiplyPoint3x4(mesh.vertices[i]) * w.weight[k];
  }
  return out;
}

}  // namespace animtest
