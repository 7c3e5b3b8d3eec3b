#pragma once
// A heightmap terrain placed in the scene: its data (heights, grass, trees) at the
// object's position, extending toward +x and +z. Rotation and scale of the object are
// ignored, as terrains are always axis aligned.
//
// The physics height field, the renderer's mesh and the navigation mesh are built from
// `terrainData` by their own modules (see TerrainMesh.h for the mesh arrays).
#include <vector>

#include "engine/core/Component.h"
#include "engine/terrain/TerrainData.h"

namespace engine {

class GameObject;

class Terrain final : public Component {
 public:
  Terrain() = default;
  explicit Terrain(TerrainDataPtr data) : terrainData(std::move(data)) {}

  TerrainDataPtr terrainData;
  // Layer index given to the tree objects (the creature AI finds food trees by it).
  int treeLayer = 0;

  Vector3 GetPosition() const;
  // Ground height at a world point, above the terrain's own height (add
  // GetPosition().y for a world height); the nearest edge outside the terrain.
  float SampleHeight(const Vector3& worldPosition) const;
  // Normalized coordinates of a world point; false when it lies outside.
  bool WorldToNormalized(const Vector3& worldPosition, float& u, float& v) const;
  // Interpolated normal under a world point (clamped to the edge outside).
  Vector3 SampleNormal(const Vector3& worldPosition) const;

  // Detail cell under a world point (truncated toward zero, may be outside the map).
  void WorldToDetailCell(const Vector3& worldPosition, int& x, int& z) const;
  // World position of a detail cell's corner, on the ground.
  Vector3 DetailCellToWorld(int x, int z) const;

  // World position of a tree instance, on the ground.
  Vector3 TreeWorldPosition(const TreeInstance& tree) const;
  // One child object per tree instance (named after its prototype, on `treeLayer`,
  // standing on the ground). Earlier tree objects of this terrain are destroyed first.
  // Colliders and renderers are added by whoever builds the scene.
  const std::vector<GameObject*>& CreateTreeObjects();
  const std::vector<GameObject*>& treeObjects() const { return trees_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<GameObject*> trees_;
};

}  // namespace engine
