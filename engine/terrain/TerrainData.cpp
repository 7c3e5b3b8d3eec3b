/*
 * Stores the height and detail grids and answers sampled queries on them. Accepted changes raise
 * version_, while refused ones leave the old data in place. Interpolated heights and normals are
 * blended from the four surrounding samples through grid reads that clamp at the border. The
 * detail grid has its own resolution, and each layer's map is kept at that resolution squared
 * because the lookups index it directly.
 */
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void TerrainData::SetHeightmapResolution(int resolution) {
  // Two samples make one cell, the least that keeps the divisions by resolution_ - 1 and the cap
  // at resolution_ - 2 valid.
  if (resolution < 2) {
    Log::Error("Terrain: a heightmap needs at least 2 samples per side, got " + std::to_string(resolution));
    return;
  }
  resolution_ = resolution;
  heights_.assign(static_cast<size_t>(resolution) * resolution, 0.0f);
  ++version_;
}

void TerrainData::SetSize(const Vector3& size) {
  // Zero is refused too, since normals and world-to-terrain conversions divide by the width and
  // length.
  if (size.x <= 0 || size.y <= 0 || size.z <= 0) {
    Log::Error("Terrain: size must be positive on every axis");
    return;
  }
  size_ = size;
  ++version_;
}

// y is the full height range, not a step. The default 33 samples over 100 units give 32 cells of
// 3.125.
Vector3 TerrainData::heightmapScale() const {
  float cells = static_cast<float>(resolution_ - 1);
  return {size_.x / cells, size_.y, size_.z / cells};
}

void TerrainData::SetHeights(std::vector<float> normalized) {
  // The count is compared with the current grid, so the resolution must be set first.
  if (normalized.size() != heights_.size()) {
    Log::Error("Terrain: SetHeights wants " + std::to_string(heights_.size()) + " values, got " +
               std::to_string(normalized.size()));
    return;
  }
  for (float& h : normalized) h = std::clamp(h, 0.0f, 1.0f);
  heights_ = std::move(normalized);
  ++version_;
}

float TerrainData::GetNormalizedHeight(int x, int z) const {
  x = std::clamp(x, 0, resolution_ - 1);
  z = std::clamp(z, 0, resolution_ - 1);
  return heights_[static_cast<size_t>(z) * resolution_ + x];
}

void TerrainData::SetNormalizedHeight(int x, int z, float h) {
  // Writes outside the grid are dropped, whereas reads clamp to the nearest sample.
  if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return;
  heights_[static_cast<size_t>(z) * resolution_ + x] = std::clamp(h, 0.0f, 1.0f);
  ++version_;
}

float TerrainData::GetInterpolatedHeight(float u, float v) const {
  const float cells = static_cast<float>(resolution_ - 1);
  float fx = std::clamp(u, 0.0f, 1.0f) * cells;
  float fz = std::clamp(v, 0.0f, 1.0f) * cells;
  // The cap keeps x0 + 1 on the grid. With 33 samples and u = 1, fx is 32, x0 is 31 and tx is 1,
  // which yields exactly the last sample.
  int x0 = std::min(static_cast<int>(fx), resolution_ - 2);
  int z0 = std::min(static_cast<int>(fz), resolution_ - 2);
  float tx = fx - x0, tz = fz - z0;
  float h00 = GetNormalizedHeight(x0, z0), h10 = GetNormalizedHeight(x0 + 1, z0);
  float h01 = GetNormalizedHeight(x0, z0 + 1), h11 = GetNormalizedHeight(x0 + 1, z0 + 1);
  float h = (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
  return h * size_.y;
}

Vector3 TerrainData::SampleNormal(int x, int z) const {
  Vector3 scale = heightmapScale();
  // One-sided differences on the border keep the normal of a plane exact there too.
  int xl = std::max(x - 1, 0), xr = std::min(x + 1, resolution_ - 1);
  int zd = std::max(z - 1, 0), zu = std::min(z + 1, resolution_ - 1);
  // Dividing by the actual span, two cells inside and one on the border, gives the slope. A rise
  // of 2 across two cells of width 1 is a slope of 1, leading to a normal of about (-0.71, 0.71,
  // 0) on ground level in z.
  float dhdx = (GetHeight(xr, z) - GetHeight(xl, z)) / ((xr - xl) * scale.x);
  float dhdz = (GetHeight(x, zu) - GetHeight(x, zd)) / ((zu - zd) * scale.z);
  return Vector3{-dhdx, 1, -dhdz}.normalized();
}

Vector3 TerrainData::GetInterpolatedNormal(float u, float v) const {
  const float cells = static_cast<float>(resolution_ - 1);
  float fx = std::clamp(u, 0.0f, 1.0f) * cells;
  float fz = std::clamp(v, 0.0f, 1.0f) * cells;
  int x0 = std::min(static_cast<int>(fx), resolution_ - 2);
  int z0 = std::min(static_cast<int>(fz), resolution_ - 2);
  float tx = fx - x0, tz = fz - z0;
  Vector3 n = (SampleNormal(x0, z0) * (1 - tx) + SampleNormal(x0 + 1, z0) * tx) * (1 - tz) +
              (SampleNormal(x0, z0 + 1) * (1 - tx) + SampleNormal(x0 + 1, z0 + 1) * tx) * tz;
  // A blend of differing unit vectors is shorter than 1, so its length is restored.
  return n.normalized();
}

float TerrainData::GetSteepness(float u, float v) const {
  return Vector3::Angle(Vector3::up(), GetInterpolatedNormal(u, v));
}

void TerrainData::SetDetailResolution(int resolution) {
  if (resolution < 1) {
    Log::Error("Terrain: detail resolution must be at least 1");
    return;
  }
  detailResolution_ = resolution;
  // Old densities are not resampled; each map is replaced by zeros to fit the new index formula.
  for (auto& l : detailLayers_) l.density.assign(static_cast<size_t>(resolution) * resolution, 0);
  ++version_;
}

int TerrainData::AddDetailLayer(DetailLayer layer) {
  // resize works on the flat array and keeps values at their flat index, so a supplied map must
  // already be laid out for the current resolution.
  layer.density.resize(static_cast<size_t>(detailResolution_) * detailResolution_, 0);
  detailLayers_.push_back(std::move(layer));
  ++version_;
  return static_cast<int>(detailLayers_.size()) - 1;
}

int TerrainData::GetDetailDensity(int layer, int x, int z) const {
  if (layer < 0 || layer >= detailLayerCount()) return 0;
  if (x < 0 || z < 0 || x >= detailResolution_ || z >= detailResolution_) return 0;
  return detailLayers_[layer].density[static_cast<size_t>(z) * detailResolution_ + x];
}

void TerrainData::SetDetailDensity(int layer, int x, int z, int density) {
  // A missing layer is reported, but a cell outside the map is ignored silently. Negative
  // densities are stored as 0.
  if (layer < 0 || layer >= detailLayerCount()) {
    Log::Error("Terrain: no detail layer " + std::to_string(layer));
    return;
  }
  if (x < 0 || z < 0 || x >= detailResolution_ || z >= detailResolution_) return;
  detailLayers_[layer].density[static_cast<size_t>(z) * detailResolution_ + x] = std::max(0, density);
  ++version_;
}

std::vector<std::vector<int>> TerrainData::GetDetailLayer(int xBase, int zBase, int width, int height,
                                                          int layer) const {
  // A negative width or height must become 0 here, as it would otherwise convert to a huge
  // unsigned size.
  std::vector<std::vector<int>> out(std::max(0, height), std::vector<int>(std::max(0, width), 0));
  for (int z = 0; z < height; ++z)
    for (int x = 0; x < width; ++x) out[z][x] = GetDetailDensity(layer, xBase + x, zBase + z);
  return out;
}

}  // namespace engine
