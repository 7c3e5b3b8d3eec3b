#pragma once
// Mesh arrays for the renderer made from terrain data, in the terrain's local space
// (origin at the terrain's position). Triangles are clockwise seen from above, the
// front side in a left-handed, Y-up world.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/terrain/TerrainData.h"

namespace engine {

struct TerrainMeshData {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
};

// Colour of the ground at a vertex: its world height above the terrain, its slope in
// degrees and its normalized coordinates.
using TerrainColorFn = std::function<Color(float height, float steepness, float u, float v)>;

// The ground as a grid taking every `step`-th height sample (the last row and column
// are always included so the edge matches the height field).
TerrainMeshData BuildTerrainMesh(const TerrainData& data, int step = 1, const TerrainColorFn& color = {});

// Grass tufts for one detail layer: a small crossed pair of blades per tuft, one tuft
// per unit of density up to `maxPerCell` per cell, placed by a seeded scatter.
TerrainMeshData BuildDetailMesh(const TerrainData& data, int layer, int maxPerCell = 3, uint32_t seed = 1);

}  // namespace engine
