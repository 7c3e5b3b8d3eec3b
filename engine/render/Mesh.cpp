/*
 * Builds primitive triangle meshes and keeps a mesh's derived data in step with its arrays:
 * normals, bounds, submesh ranges and a version number. Most primitives append vertices first and
 * then triangles, because the triangle helper reads stored positions to settle the winding. The
 * grid writes its indices directly, and the plane is a rescaled grid. Every primitive ends in the
 * same closing step, which needs the final vertices. Code that edits the arrays by hand must
 * refresh the bounds and move the version itself.
 */
#include "engine/render/Mesh.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

void LogError(const std::string& text) { Log::Error(text); }

// Appends triangle (a, b, c) wound so that its front faces `towards` (clockwise seen
// from the front, as the renderer culls).
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& towards) {
  const Vector3& pa = m.vertices[a];
  // With clockwise winding in a left-handed world this product points out of the front: (0,0,0),
  // (0,0,1), (1,0,1) gives (0,1,0), a triangle seen from above. A negative dot product with
  // `towards` therefore means the order is reversed, and swapping two corners turns it round.
  Vector3 n = Vector3::Cross(m.vertices[b] - pa, m.vertices[c] - pa);
  if (n.sqrMagnitude() < 1e-20f) return;  // degenerate (a pole of a sphere)
  if (Vector3::Dot(n, towards) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uv.push_back(uv);
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Quad p0 p1 p2 p3 (in order around its edge) facing `n`.
void AddQuad(Mesh& m, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, Vector3 n) {
  // The quad gets four vertices of its own, so its normal is not blended with a face that meets it
  // at an edge.
  uint32_t a = AddVertex(m, p0, n, {0, 0});
  uint32_t b = AddVertex(m, p1, n, {1, 0});
  uint32_t c = AddVertex(m, p2, n, {1, 1});
  uint32_t d = AddVertex(m, p3, n, {0, 1});
  AddTriangle(m, a, b, c, n);
  AddTriangle(m, a, c, d, n);
}

// Connects consecutive rings of `ringSize` vertices starting at `first`, each triangle
// facing away from the mesh's axis (its vertex normals).
void StitchRings(Mesh& m, uint32_t first, int rings, int ringSize) {
  // There are rings - 1 bands of ringSize - 1 quads. Nothing wraps from the last vertex to the
  // first, so a closed ring must repeat its first position at the end: 24 segments need 25
  // vertices.
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s + 1 < ringSize; ++s) {
      uint32_t i00 = first + r * ringSize + s, i01 = i00 + 1;
      uint32_t i10 = i00 + ringSize, i11 = i10 + 1;
      Vector3 n0 = m.normals[i00] + m.normals[i01] + m.normals[i11];
      Vector3 n1 = m.normals[i00] + m.normals[i11] + m.normals[i10];
      AddTriangle(m, i00, i01, i11, n0);
      AddTriangle(m, i00, i11, i10, n1);
    }
  }
}

// Run last, once the vertices are final. RecalculateBounds does not move the version, so
// MarkModified follows it.
MeshPtr Finish(MeshPtr m) {
  m->RecalculateBounds();
  m->MarkModified();
  return m;
}

}  // namespace

SubMesh Mesh::GetSubMesh(int index) const {
  if (subMeshes.empty()) return index == 0 ? SubMesh{0, static_cast<uint32_t>(indices.size())} : SubMesh{};
  if (index < 0 || index >= static_cast<int>(subMeshes.size())) return {};
  return subMeshes[index];
}

void Mesh::SetSubMeshes(const std::vector<std::vector<uint32_t>>& lists) {
  indices.clear();
  subMeshes.clear();
  for (const auto& l : lists) {
    // The start is read before the insert, so ranges lie end to end: lists of 6 and 3 indices
    // become {0, 6} and {6, 3}. An empty list keeps its slot, so later submeshes keep their
    // material.
    subMeshes.push_back({static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(l.size())});
    indices.insert(indices.end(), l.begin(), l.end());
  }
  MarkModified();
}

void Mesh::RecalculateNormals() {
  // Only triangles that share an index are smoothed together; vertices at one position with
  // different indices, as along a seam, keep separate normals.
  normals.assign(vertices.size(), Vector3::zero());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Unnormalized cross product: larger triangles weigh more.
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // A vertex that no triangle uses, or whose sums cancel, has no direction to normalize and gets
  // up instead.
  for (auto& n : normals) n = n.sqrMagnitude() > 0 ? n.normalized() : Vector3::up();
  MarkModified();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = Bounds{};
    return;
  }
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const auto& v : vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

bool Mesh::Validate(std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = "mesh '" + name + "': " + why;
    return false;
  };
  size_t n = vertices.size();
  if (!normals.empty() && normals.size() != n) return fail("normals do not match the vertices");
  if (!uv.empty() && uv.size() != n) return fail("uvs do not match the vertices");
  if (!colors.empty() && colors.size() != n) return fail("colours do not match the vertices");
  if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
  for (uint32_t i : indices)
    if (i >= n) return fail("index " + std::to_string(i) + " out of range");
  // Widened before adding, since a 32-bit sum of start and count could wrap round and pass the
  // check.
  for (const auto& s : subMeshes)
    if (static_cast<size_t>(s.indexStart) + s.indexCount > indices.size()) return fail("submesh out of range");
  if (!boneWeights.empty()) {
    if (boneWeights.size() != n) return fail("bone weights do not match the vertices");
    // Slots weighing 0 may hold any bone index; the others must point at an existing bind pose.
    for (const BoneWeight& w : boneWeights)
      for (int k = 0; k < 4; ++k)
        if (w.weight[k] != 0 && (w.boneIndex[k] < 0 || static_cast<size_t>(w.boneIndex[k]) >= bindposes.size()))
          return fail("bone index " + std::to_string(w.boneIndex[k]) + " has no bind pose");
  }
  for (const auto& b : blendShapes) {
    if (b.deltaVertices.size() != n) return fail("blend shape '" + b.name + "' does not match the vertices");
    if (!b.deltaNormals.empty() && b.deltaNormals.size() != n)
      return fail("blend shape '" + b.name + "' normals do not match the vertices");
  }
  return true;
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  uv.clear();
  colors.clear();
  indices.clear();
  subMeshes.clear();
  boneWeights.clear();
  bindposes.clear();
  blendShapes.clear();
  bounds_ = Bounds{};
  // The version moves on rather than restarting, so whoever remembers the old number sees the
  // change.
  MarkModified();
}

// The first match wins: AddBlendShape accepts a repeated name, and the later twin is reachable by
// index alone.
int Mesh::GetBlendShapeIndex(const std::string& shapeName) const {
  for (size_t i = 0; i < blendShapes.size(); ++i)
    if (blendShapes[i].name == shapeName) return static_cast<int>(i);
  return -1;
}

std::string Mesh::GetBlendShapeName(int index) const {
  if (index < 0 || index >= blendShapeCount()) return {};
  return blendShapes[index].name;
}

int Mesh::AddBlendShape(const std::string& shapeName, std::vector<Vector3> dv, std::vector<Vector3> dn) {
  if (dv.size() != vertices.size() || (!dn.empty() && dn.size() != vertices.size())) {
    LogError("Mesh '" + name + "': blend shape '" + shapeName + "' has " + std::to_string(dv.size()) +
             " deltas for " + std::to_string(vertices.size()) + " vertices; skipped");
    return -1;
  }
  blendShapes.push_back({shapeName, std::move(dv), std::move(dn)});
  MarkModified();
  return blendShapeCount() - 1;
}

MeshPtr Mesh::CreateBox(const Vector3& size) {
  auto m = std::make_shared<Mesh>("Cube");
  Vector3 h = size * 0.5f;
  // Each face: its normal and two in-plane axes scaled by the half size.
  struct Face {
    Vector3 n, u, v;
  };
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Face& f : faces) {
    // c is the face's centre; u and v reach from it to the edges. For size (2, 4, 6) the +X face
    // has c (1, 0, 0), u (0, 0, 3) and v (0, 2, 0), so its first corner is (1, -2, -3).
    Vector3 c = Vector3::Scale(f.n, h), u = Vector3::Scale(f.u, h), v = Vector3::Scale(f.v, h);
    AddQuad(*m, c - u - v, c + u - v, c + u + v, c - u + v, f.n);
  }
  return Finish(m);
}

MeshPtr Mesh::CreateSphere(float radius, int lon, int lat) {
  lon = std::max(lon, 3);
  lat = std::max(lat, 2);
  auto m = std::make_shared<Mesh>("Sphere");
  // Rows run from the top pole down. The last vertex of a row repeats the first position with u =
  // 1, so the texture ends there instead of running backwards across the final segment. Defaults
  // give 17 rows of 25.
  for (int i = 0; i <= lat; ++i) {
    float theta = Mathf::PI * i / lat;
    for (int j = 0; j <= lon; ++j) {
      float phi = 2 * Mathf::PI * j / lon;
      Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      AddVertex(*m, n * radius, n, {static_cast<float>(j) / lon, 1.0f - static_cast<float>(i) / lat});
    }
  }
  StitchRings(*m, 0, lat + 1, lon + 1);
  return Finish(m);
}

MeshPtr Mesh::CreateCapsule(float radius, float height, int segments, int capRings) {
  segments = std::max(segments, 3);
  capRings = std::max(capRings, 1);
  // Two caps alone take 2 * radius, so a smaller height is raised to that. `half` is half the
  // straight part: radius 0.5 and height 2 give 0.5.
  height = std::max(height, 2 * radius);
  float half = height * 0.5f - radius;
  auto m = std::make_shared<Mesh>("Capsule");
  int rows = 0;
  // Both hemispheres have a row at the equator, one at +half and one at -half, and the band
  // stitched between them is the straight side. With half at 0 its triangles have no area and are
  // dropped.
  for (int hemi = 0; hemi < 2; ++hemi) {
    for (int k = 0; k <= capRings; ++k) {
      float theta = Mathf::PI * 0.5f * (hemi + static_cast<float>(k) / capRings);
      float yOff = hemi == 0 ? half : -half;
      for (int j = 0; j <= segments; ++j) {
        float phi = 2 * Mathf::PI * j / segments;
        Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        Vector3 p = n * radius + Vector3{0, yOff, 0};
        AddVertex(*m, p, n, {static_cast<float>(j) / segments, 0.5f + p.y / height});
      }
      ++rows;
    }
  }
  StitchRings(*m, 0, rows, segments + 1);
  return Finish(m);
}

MeshPtr Mesh::CreateCylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  auto m = std::make_shared<Mesh>("Cylinder");
  float h = height * 0.5f;
  // The side's normals are horizontal; the caps add their own rim vertices with vertical normals,
  // so the edge is shaded sharp.
  for (int row = 0; row < 2; ++row) {
    float y = row == 0 ? h : -h;
    for (int j = 0; j <= segments; ++j) {
      float phi = 2 * Mathf::PI * j / segments;
      Vector3 n{std::cos(phi), 0, std::sin(phi)};
      AddVertex(*m, n * radius + Vector3{0, y, 0}, n, {static_cast<float>(j) / segments, row == 0 ? 1.0f : 0.0f});
    }
  }
  StitchRings(*m, 0, 2, segments + 1);
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap == 0 ? h : -h;
    Vector3 n{0, cap == 0 ? 1.0f : -1.0f, 0};
    uint32_t centre = AddVertex(*m, {0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(m->vertices.size());
    for (int j = 0; j <= segments; ++j) {
      float phi = 2 * Mathf::PI * j / segments;
      float c = std::cos(phi), s = std::sin(phi);
      AddVertex(*m, {c * radius, y, s * radius}, n, {0.5f + c * 0.5f, 0.5f + s * 0.5f});
    }
    for (int j = 0; j < segments; ++j) AddTriangle(*m, centre, first + j, first + j + 1, n);
  }
  return Finish(m);
}

MeshPtr Mesh::CreateGrid(int cellsX, int cellsZ, float cellSize, const std::function<float(float, float)>& height) {
  cellsX = std::max(cellsX, 1);
  cellsZ = std::max(cellsZ, 1);
  auto m = std::make_shared<Mesh>("Grid");
  m->vertices.reserve(static_cast<size_t>(cellsX + 1) * (cellsZ + 1));
  float x0 = -cellsX * cellSize * 0.5f, z0 = -cellsZ * cellSize * 0.5f;
  for (int z = 0; z <= cellsZ; ++z) {
    for (int x = 0; x <= cellsX; ++x) {
      float px = x0 + x * cellSize, pz = z0 + z * cellSize;
      float py = height ? height(px, pz) : 0.0f;
      AddVertex(*m, {px, py, pz}, Vector3::up(),
                {static_cast<float>(x) / cellsX, static_cast<float>(z) / cellsZ});
    }
  }
  int row = cellsX + 1;
  m->indices.reserve(static_cast<size_t>(cellsX) * cellsZ * 6);
  for (int z = 0; z < cellsZ; ++z) {
    for (int x = 0; x < cellsX; ++x) {
      // One step in Z skips a whole row of cellsX + 1 vertices. With 2 cells in X a row is 3, and
      // cell (1, 1) has corners 4, 5, 7 and 8.
      uint32_t i00 = z * row + x, i10 = i00 + 1, i01 = i00 + row, i11 = i01 + 1;
      // Seen from above (+Y) clockwise is: (x,z) -> (x,z+1) -> (x+1,z+1).
      m->indices.insert(m->indices.end(), {i00, i01, i11, i00, i11, i10});
    }
  }
  // A flat grid's up normals are already right; rebuilding them for heights needs the finished
  // index list.
  if (height) m->RecalculateNormals();
  return Finish(m);
}

MeshPtr Mesh::CreatePlane(float width, float depth, int subdivisions) {
  subdivisions = std::max(subdivisions, 1);
  auto m = CreateGrid(subdivisions, subdivisions, 1.0f);
  for (auto& v : m->vertices) {
    // The unit-cell grid spans `subdivisions` units: with 5 of them and width 10, x from -2.5 to
    // 2.5 is scaled by 2. The bounds taken before this are stale, hence the second Finish.
    v.x *= width / subdivisions;
    v.z *= depth / subdivisions;
  }
  m->name = "Plane";
  return Finish(m);
}

MeshPtr Mesh::CreateQuad(float width, float height) {
  auto m = std::make_shared<Mesh>("Quad");
  float w = width * 0.5f, h = height * 0.5f;
  AddQuad(*m, {-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}, Vector3::back());
  return Finish(m);
}

}  // namespace engine
