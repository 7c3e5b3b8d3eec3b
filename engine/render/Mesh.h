#pragma once
// Triangle meshes kept on the CPU side: the primitives the content builds creatures and
// props from, and meshes made at run time (terrain, water surface). The renderer uploads
// a mesh again whenever `version()` moves, so writers call MarkModified() (or one of the
// Set*/Recalculate* calls, which do) after changing the arrays.
//
// Winding: triangles are clockwise when seen from their front side, as in a left-handed,
// Y-up world.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

namespace engine {

// A morph target: per-vertex offsets added with weight / 100 (weights run 0..100).
struct BlendShape {
  std::string name;
  std::vector<Vector3> deltaVertices;
  std::vector<Vector3> deltaNormals;  // may be empty
};

// Up to four bones that move a vertex, by index into the mesh's bind poses (and the
// skinned renderer's bones); the weights add up to 1, unused slots weigh 0.
struct BoneWeight {
  int boneIndex[4] = {0, 0, 0, 0};
  float weight[4] = {1, 0, 0, 0};
};

// A range of `indices` drawn with one material (material i draws submesh i).
struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
};

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

  std::string name;
  // Run-time meshes that change every frame (the water surface) say so; the renderer
  // then streams them instead of treating them as static.
  bool isDynamic = false;

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;   // empty or one per vertex
  std::vector<Vector2> uv;        // empty or one per vertex
  std::vector<Color> colors;      // empty or one per vertex; multiplies the material colour
  std::vector<uint32_t> indices;  // three per triangle
  // Empty means one submesh covering every index.
  std::vector<SubMesh> subMeshes;
  // Skinning: empty or one per vertex, and for each bone the matrix from the mesh's
  // space into that bone's space in the pose the mesh was made in.
  std::vector<BoneWeight> boneWeights;
  std::vector<Matrix4x4> bindposes;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  SubMesh GetSubMesh(int index) const;
  // Replaces the whole index list with one submesh per entry.
  void SetSubMeshes(const std::vector<std::vector<uint32_t>>& triangleLists);

  // Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  // Checks array sizes and index ranges; on failure says why in `error`.
  bool Validate(std::string* error = nullptr) const;
  void Clear();

  void MarkModified() { ++version_; }
  uint64_t version() const { return version_; }

  // Blend shapes.
  std::vector<BlendShape> blendShapes;
  int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
  // -1 when absent.
  int GetBlendShapeIndex(const std::string& shapeName) const;
  std::string GetBlendShapeName(int index) const;
  // Adds a shape; the delta arrays must match the vertex count (else logged and skipped,
  // returning -1).
  int AddBlendShape(const std::string& shapeName, std::vector<Vector3> deltaVertices,
                    std::vector<Vector3> deltaNormals = {});

  // Primitives, centred on the origin, with normals, uvs and bounds.
  // Box of the given size.
  static MeshPtr CreateBox(const Vector3& size = {1, 1, 1});
  // UV sphere.
  static MeshPtr CreateSphere(float radius = 0.5f, int longitudeSegments = 24, int latitudeSegments = 16);
  // Capsule along Y; `height` is the full height including the caps.
  static MeshPtr CreateCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
  // Capped cylinder along Y.
  static MeshPtr CreateCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
  // Horizontal plane facing up (+Y) in the XZ plane, `subdivisions` cells per side.
  static MeshPtr CreatePlane(float width = 10, float depth = 10, int subdivisions = 10);
  // Vertical quad in the XY plane facing -Z (towards a camera that looks down +Z).
  static MeshPtr CreateQuad(float width = 1, float height = 1);
  // A regular grid in the XZ plane facing up, `cellsX` by `cellsZ` cells; heights
  // from `height(x, z)` in local coordinates when given (terrain, water).
  static MeshPtr CreateGrid(int cellsX, int cellsZ, float cellSize,
                            const std::function<float(float x, float z)>& height = {});

 private:
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace engine
