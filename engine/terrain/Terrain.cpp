/*
 * Ties terrain data to a place in the scene. World points have the object's position subtracted
 * and are divided by the terrain size, giving coordinates that TerrainData samples; the reverse
 * helpers turn detail cells and tree instances into world points. Without data the queries fall
 * back to zero, an up vector or the object's position. While enabled, the component is registered
 * with TerrainSystem.
 */
#include "engine/terrain/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/terrain/TerrainSystem.h"

namespace engine {

Vector3 Terrain::GetPosition() const { return transform()->position(); }

bool Terrain::WorldToNormalized(const Vector3& p, float& u, float& v) const {
  if (!terrainData) {
    u = v = 0;
    return false;
  }
  Vector3 o = GetPosition();
  const Vector3& s = terrainData->size();
  // The results are not clamped. With the terrain at x = 10 and 100 wide, x = 35 gives 0.25 and x
  // = 5 gives -0.05. The samplers below ignore the return value and rely on TerrainData to clamp.
  u = (p.x - o.x) / s.x;
  v = (p.z - o.z) / s.z;
  return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

float Terrain::SampleHeight(const Vector3& worldPosition) const {
  if (!terrainData) return 0;
  float u, v;
  WorldToNormalized(worldPosition, u, v);
  return terrainData->GetInterpolatedHeight(u, v);
}

Vector3 Terrain::SampleNormal(const Vector3& worldPosition) const {
  if (!terrainData) return Vector3::up();
  float u, v;
  WorldToNormalized(worldPosition, u, v);
  return terrainData->GetInterpolatedNormal(u, v);
}

void Terrain::WorldToDetailCell(const Vector3& p, int& x, int& z) const {
  x = z = 0;
  if (!terrainData) return;
  Vector3 o = GetPosition();
  const Vector3& s = terrainData->size();
  const int res = terrainData->detailResolution();
  // Truncation toward zero, as the grazing search expects.
  x = static_cast<int>((p.x - o.x) / s.x * res);
  // With 200 cells over 100 units, an offset of 12.3 gives cell 24 and -0.3 gives cell 0. A point
  // exactly on the far edge gives 200, one past the last cell.
  z = static_cast<int>((p.z - o.z) / s.z * res);
}

Vector3 Terrain::DetailCellToWorld(int x, int z) const {
  if (!terrainData) return GetPosition();
  Vector3 o = GetPosition();
  const Vector3& s = terrainData->size();
  // The detail resolution is 0 until it is set, so the lower bound of 1 avoids a division by zero.
  const float res = static_cast<float>(std::max(1, terrainData->detailResolution()));
  Vector3 p{x * s.x / res + o.x, 0, z * s.z / res + o.z};
  // SampleHeight looks only at x and z, so p can be passed before its y is known.
  p.y = SampleHeight(p) + o.y;
  return p;
}

Vector3 Terrain::TreeWorldPosition(const TreeInstance& tree) const {
  Vector3 o = GetPosition();
  if (!terrainData) return o;
  const Vector3& s = terrainData->size();
  float u = std::clamp(tree.position.x, 0.0f, 1.0f), v = std::clamp(tree.position.z, 0.0f, 1.0f);
  return {o.x + u * s.x, o.y + terrainData->GetInterpolatedHeight(u, v), o.z + v * s.z};
}

const std::vector<GameObject*>& Terrain::CreateTreeObjects() {
  // The old objects go first so that a rebuild does not leave two sets. Afterwards entry i of
  // trees_ belongs to treeInstances[i], and the returned reference shows the new contents after a
  // later call.
  for (GameObject* t : trees_) Destroy(t);
  trees_.clear();
  if (!terrainData) return trees_;
  const auto& protos = terrainData->treePrototypes;
  for (const TreeInstance& tree : terrainData->treeInstances) {
    // An index outside the prototype list still produces an object, under the fallback name.
    std::string name = tree.prototypeIndex >= 0 && tree.prototypeIndex < static_cast<int>(protos.size())
                           ? protos[tree.prototypeIndex].name
                           : std::string("Tree");
    GameObject* go = GameObject::Create(name, transform());
    go->SetLayer(treeLayer);
    go->transform()->SetPositionAndRotation(TreeWorldPosition(tree), Quaternion::Euler(0, tree.rotation, 0));
    go->transform()->SetLocalScale({tree.widthScale, tree.heightScale, tree.widthScale});
    trees_.push_back(go);
  }
  return trees_;
}

void Terrain::OnEnable() { gameObject()->engine().System<TerrainSystem>().Add(this); }
void Terrain::OnDisable() {
  // The lookup may return null, in which case there is nothing to leave.
  if (auto* sys = gameObject()->engine().FindSystem<TerrainSystem>()) sys->Remove(this);
}

}  // namespace engine
