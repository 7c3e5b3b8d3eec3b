/*
 * Generates triangle arrays from terrain data: the ground as a regular grid, and the grass tufts
 * of one detail layer. Positions are relative to the terrain's own position, so the user of the
 * mesh has to place it. Both builders only read the data, and their result is a snapshot that does
 * not follow later edits.
 */
#include "engine/terrain/TerrainMesh.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <random>

namespace engine {

TerrainMeshData BuildTerrainMesh(const TerrainData& data, int step, const TerrainColorFn& color) {
  TerrainMeshData m;
  const int res = data.heightmapResolution();
  // A step of 0 or less would keep the sampling loop from ending.
  step = std::max(1, step);
  std::vector<int> samples;
  for (int i = 0; i < res - 1; i += step) samples.push_back(i);
  // The last sample is added separately so the mesh reaches the far edge at any step. With 33
  // samples and step 5 the list is 0, 5, ... 30, 32, the last strip being narrower.
  samples.push_back(res - 1);
  const int n = static_cast<int>(samples.size());
  const Vector3& size = data.size();
  const float cells = static_cast<float>(res - 1);
  m.vertices.reserve(n * n);
  for (int zi = 0; zi < n; ++zi) {
    for (int xi = 0; xi < n; ++xi) {
      float u = samples[xi] / cells, v = samples[zi] / cells;
      float h = data.GetHeight(samples[xi], samples[zi]);
      m.vertices.push_back({u * size.x, h, v * size.z});
      // Normals come from the full-resolution data, so a coarse mesh keeps the finer shading.
      Vector3 normal = data.GetInterpolatedNormal(u, v);
      m.normals.push_back(normal);
      m.uv.push_back({u, v});
      // Without a colour function the colours stay empty; otherwise it receives height, slope in
      // degrees, u and v.
      if (color) m.colors.push_back(color(h, Vector3::Angle(Vector3::up(), normal), u, v));
    }
  }
  m.indices.reserve(static_cast<size_t>(n - 1) * (n - 1) * 6);
  for (int z = 0; z < n - 1; ++z) {
    for (int x = 0; x < n - 1; ++x) {
      // Vertices lie in rows of n, so with n = 3 cell (1, 1) uses 4, 5, 7 and 8. The index order
      // below makes the triangles' cross products point up.
      uint32_t i00 = z * n + x, i10 = i00 + 1, i01 = i00 + n, i11 = i01 + 1;
      // Same diagonal as the physics height field: (x, z) to (x + 1, z + 1).
      m.indices.insert(m.indices.end(), {i00, i01, i11, i00, i11, i10});
    }
  }
  return m;
}

TerrainMeshData BuildDetailMesh(const TerrainData& data, int layer, int maxPerCell, uint32_t seed) {
  TerrainMeshData m;
  if (layer < 0 || layer >= data.detailLayerCount()) return m;
  const DetailLayer& d = data.detailLayer(layer);
  const int res = data.detailResolution();
  const Vector3& size = data.size();
  // One generator serves all tufts in a fixed order of draws, so a seed reproduces the mesh, but
  // an added or removed draw shifts everything after it.
  std::mt19937 rng(seed);
  auto unit = [](std::mt19937& g) { return UnitFloat(g); };
  for (int z = 0; z < res; ++z) {
    for (int x = 0; x < res; ++x) {
      int count = std::min(maxPerCell, data.GetDetailDensity(layer, x, z));
      for (int k = 0; k < count; ++k) {
        float u = (x + unit(rng)) / res, v = (z + unit(rng)) / res;
        Vector3 base{u * size.x, data.GetInterpolatedHeight(u, v), v * size.z};
        float h = d.minHeight + (d.maxHeight - d.minHeight) * unit(rng);
        // This is half the blade's width, as the base runs from -side to +side.
        float w = h * 0.35f;
        Color c = Color::Lerp(d.healthyColor, d.dryColor, unit(rng));
        float yaw = unit(rng) * Mathf::PI;
        // Two crossed blades, each a thin triangle seen from both sides, leaning out a
        // little so a tuft also reads from above.
        for (int blade = 0; blade < 2; ++blade) {
          float a = yaw + blade * Mathf::PI * 0.5f;
          Vector3 side{std::cos(a) * w, 0, std::sin(a) * w};
          // The two blades lean in opposite signs, moving each tip sideways by 0.6 of the height.
          Vector3 lean = Vector3{-std::sin(a), 0, std::cos(a)} * (h * (blade ? -0.6f : 0.6f));
          uint32_t i = static_cast<uint32_t>(m.vertices.size());
          m.vertices.insert(m.vertices.end(), {base - side, base + Vector3{0, h, 0} + lean, base + side});
          for (int q = 0; q < 3; ++q) {
            // Up normals light the blades like flat ground; the base corners are darkened to 80%
            // and the tip keeps the full colour.
            m.normals.push_back(Vector3::up());
            m.colors.push_back(q == 1 ? c : Color{c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a});
            m.uv.push_back({0.5f, q == 1 ? 1.0f : 0.0f});
          }
          // The same three vertices are used twice with opposite winding, which makes the blade
          // visible from both sides under back-face culling.
          m.indices.insert(m.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 1});
        }
      }
    }
  }
  return m;
}

}  // namespace engine
