#pragma once
// The data of a heightmap terrain: a square grid of normalized heights, detail (grass)
// layers with density maps, and tree instances. Shared by the Terrain component, the
// physics height field, the renderer's mesh and the navigation mesh.
//
// Layout: heights are `heightmapResolution` samples per side, row by row along x
// (index z * resolution + x), normalized to [0, 1] and scaled by size.y. Sample (x, z)
// sits at (x / (resolution - 1) * size.x, height, z / (resolution - 1) * size.z) from the
// terrain's position. Detail maps are `detailResolution` cells per side covering the same
// area, cell (x, z) starting at (x / detailResolution * size.x, z / ... * size.z).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A grass (or flower) layer: a density per detail cell, 0 = none.
struct DetailLayer {
  std::string name = "Grass";
  Color healthyColor{0.22f, 0.52f, 0.16f, 1};
  Color dryColor{0.45f, 0.55f, 0.2f, 1};
  float minHeight = 0.5f, maxHeight = 0.9f;  // tuft size in world units
  std::vector<int> density;                   // detailResolution² values
};

struct TreePrototype {
  std::string name = "Tree";
  float trunkRadius = 0.35f;
  float trunkHeight = 3.0f;
  float crownRadius = 2.0f;
  Color trunkColor{0.45f, 0.3f, 0.18f, 1};
  Color crownColor{0.2f, 0.55f, 0.2f, 1};
};

struct TreeInstance {
  // x and z normalized to [0, 1] across the terrain; y is filled in from the ground.
  Vector3 position;
  int prototypeIndex = 0;
  float widthScale = 1;
  float heightScale = 1;
  float rotation = 0;  // yaw, degrees
};

class TerrainData {
 public:
  TerrainData() { SetHeightmapResolution(33); }

  // Samples per side (the usual powers of two plus one, any value from 2 works).
  // Changing it clears the heights to 0.
  void SetHeightmapResolution(int resolution);
  int heightmapResolution() const { return resolution_; }

  // x: width, y: height of a normalized height of 1, z: length. Components <= 0 are
  // refused with an error.
  void SetSize(const Vector3& size);
  const Vector3& size() const { return size_; }
  // World distance between two height samples along x and z.
  Vector3 heightmapScale() const;

  // Normalized heights, as laid out above.
  const std::vector<float>& heights() const { return heights_; }
  void SetHeights(std::vector<float> normalized);  // size must be resolution²
  float GetNormalizedHeight(int x, int z) const;   // clamped to the grid
  void SetNormalizedHeight(int x, int z, float h);
  // Height of a sample in world units above the terrain's position.
  float GetHeight(int x, int z) const { return GetNormalizedHeight(x, z) * size_.y; }
  // Bilinear height at normalized coordinates (u along x, v along z, clamped to [0, 1]).
  float GetInterpolatedHeight(float u, float v) const;
  // Surface normal at normalized coordinates, from the bilinear blend of the sample
  // normals (central differences), so it changes smoothly across cells.
  Vector3 GetInterpolatedNormal(float u, float v) const;
  // Slope in degrees at normalized coordinates (0 flat, 90 vertical).
  float GetSteepness(float u, float v) const;

  // Detail layers.
  void SetDetailResolution(int resolution);  // clears every density map
  int detailResolution() const { return detailResolution_; }
  int AddDetailLayer(DetailLayer layer);     // returns its index; resizes its map
  int detailLayerCount() const { return static_cast<int>(detailLayers_.size()); }
  const DetailLayer& detailLayer(int index) const { return detailLayers_.at(index); }
  // 0 outside the map or for a missing layer.
  int GetDetailDensity(int layer, int x, int z) const;
  void SetDetailDensity(int layer, int x, int z, int density);
  // The block of densities [z][x] starting at (xBase, zBase); cells outside read 0.
  std::vector<std::vector<int>> GetDetailLayer(int xBase, int zBase, int width, int height, int layer) const;

  // Trees.
  std::vector<TreePrototype> treePrototypes;
  std::vector<TreeInstance> treeInstances;

  // Bumped by every change to heights or details, so meshes know to rebuild.
  uint64_t version() const { return version_; }

 private:
  Vector3 SampleNormal(int x, int z) const;

  int resolution_ = 0;
  Vector3 size_{100, 30, 100};
  std::vector<float> heights_;
  int detailResolution_ = 0;
  std::vector<DetailLayer> detailLayers_;
  uint64_t version_ = 1;
};

using TerrainDataPtr = std::shared_ptr<TerrainData>;

}  // namespace engine
