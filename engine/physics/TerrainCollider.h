#pragma once
// A static height field. The grid covers `size.x` by `size.z` from the object's
// position towards +x and +z; sample (i, j) sits at (i / (samplesX - 1) * size.x,
// height, j / (samplesZ - 1) * size.z). Each grid cell is split into two triangles
// along the diagonal from (i, j) to (i + 1, j + 1).
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class TerrainCollider final : public Collider {
 public:
  // `heights` holds samplesX * samplesZ values, row by row along x (index j * samplesX
  // + i), normalized to [0, 1] and scaled by size.y. Bad input (fewer than 2 x 2
  // samples, a short array, a non-positive size) logs an error and leaves the collider
  // empty.
  void SetHeights(int samplesX, int samplesZ, std::vector<float> heights, const Vector3& size);
  int samplesX() const { return samplesX_; }
  int samplesZ() const { return samplesZ_; }
  const std::vector<float>& heights() const { return heights_; }
  const Vector3& size() const { return size_; }
  // World height of the collider's surface at a grid sample (no interpolation).
  float SampleHeight(int i, int j) const;

 private:
  int samplesX_ = 0;
  int samplesZ_ = 0;
  std::vector<float> heights_;
  Vector3 size_;
};

}  // namespace engine
