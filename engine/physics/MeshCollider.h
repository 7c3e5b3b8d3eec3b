#pragma once
// A triangle mesh collider. Static (or kinematic) worlds use the triangles as they are;
// with `convex` set, or when it belongs to a moving body, the convex hull of the
// vertices is used instead, because moving concave meshes are not supported.
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
 public:
  // Vertices in the object's local space; three indices per triangle. Indices out of
  // range are dropped with an error in the log.
  void SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices);
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  bool convex() const { return convex_; }
  void SetConvex(bool c) { convex_ = c; MarkShapeDirty(); }

 private:
  std::vector<Vector3> vertices_;
  std::vector<uint32_t> indices_;
  bool convex_ = false;
};

}  // namespace engine
