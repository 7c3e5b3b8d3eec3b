// Primitive meshes: closed shapes with outward normals that agree with their winding,
// the sizes asked for, in-range indices; run-time meshes; blend shapes on a renderer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

struct PrimitiveCase {
  const char* name;
  MeshPtr mesh;
  Vector3 size;          // expected bounds size
  bool closed;           // outward normals point away from the centre
  Vector3 planeNormal;   // for flat shapes: the one normal
};

std::vector<PrimitiveCase> Cases() {
  return {
      {"box", Mesh::CreateBox({2, 3, 4}), {2, 3, 4}, true, {}},
      {"sphere", Mesh::CreateSphere(0.5f), {1, 1, 1}, true, {}},
      {"capsule", Mesh::CreateCapsule(0.5f, 2), {1, 2, 1}, true, {}},
      {"cylinder", Mesh::CreateCylinder(0.5f, 2), {1, 2, 1}, true, {}},
      {"plane", Mesh::CreatePlane(10, 6, 4), {10, 0, 6}, false, {0, 1, 0}},
      {"quad", Mesh::CreateQuad(2, 1), {2, 1, 0}, false, {0, 0, -1}},
  };
}

TEST(MeshPrimitives, BoundsNormalsWindingAndIndices) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Mesh& m = *c.mesh;
    std::string error;
    ASSERT_TRUE(m.Validate(&error)) << error;
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    ASSERT_EQ(m.uv.size(), m.vertices.size());
    Vector3 sz = m.bounds().size();
    EXPECT_NEAR(sz.x, c.size.x, 1e-3f);
    EXPECT_NEAR(sz.y, c.size.y, 1e-3f);
    EXPECT_NEAR(sz.z, c.size.z, 1e-3f);
    EXPECT_NEAR(m.bounds().center.magnitude(), 0, 1e-4f);
    for (const auto& n : m.normals) EXPECT_NEAR(n.magnitude(), 1, 1e-4f);
    // Every triangle's geometric normal (clockwise front) agrees with its vertex normals
    // and, for closed shapes, points away from the centre.
    double signedVolume = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const Vector3& a = m.vertices[m.indices[i]];
      const Vector3& b = m.vertices[m.indices[i + 1]];
      const Vector3& cc = m.vertices[m.indices[i + 2]];
      Vector3 g = Vector3::Cross(b - a, cc - a);
      Vector3 vn = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
      ASSERT_GT(Vector3::Dot(g, vn), 0) << "triangle " << i / 3 << " winds against its normals";
      if (!c.closed) {
        ASSERT_GT(Vector3::Dot(g.normalized(), c.planeNormal), 0.999f);
      }
      signedVolume += Vector3::Dot(a, Vector3::Cross(b, cc)) / 6.0;
    }
    if (c.closed) {
      EXPECT_GT(signedVolume, 0) << "outward triangles enclose a positive volume";
    }
  }
}

TEST(MeshPrimitives, ClosedShapesEncloseTheirVolume) {
  // With the front normal Cross(b - a, c - a) pointing outwards, the divergence theorem
  // gives the enclosed volume; a flipped or missing face shows up here.
  auto volume = [](const Mesh& m) {
    double v = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const Vector3& a = m.vertices[m.indices[i]];
      v += Vector3::Dot(a, Vector3::Cross(m.vertices[m.indices[i + 1]], m.vertices[m.indices[i + 2]])) / 6.0;
    }
    return v;
  };
  EXPECT_NEAR(volume(*Mesh::CreateBox({2, 3, 4})), 24, 1e-3);
  EXPECT_NEAR(volume(*Mesh::CreateSphere(1, 64, 48)), 4.0 / 3.0 * Mathf::PI, 0.02);
  EXPECT_NEAR(volume(*Mesh::CreateCylinder(1, 2, 64)), 2 * Mathf::PI, 0.02);
  EXPECT_NEAR(volume(*Mesh::CreateCapsule(0.5f, 3, 64, 16)), Mathf::PI * 0.25 * 2 + 4.0 / 3.0 * Mathf::PI * 0.125, 0.02);
}

TEST(MeshRuntime, GridHeightsNormalsAndValidation) {
  auto m = Mesh::CreateGrid(8, 8, 1.0f, [](float x, float) { return x; });  // a 45 degree slope up along +X
  ASSERT_EQ(m->vertexCount(), 81);
  Vector3 expected = Vector3{-1, 1, 0}.normalized();
  for (const auto& n : m->normals) {
    EXPECT_NEAR(n.x, expected.x, 1e-4f);
    EXPECT_NEAR(n.y, expected.y, 1e-4f);
  }
  EXPECT_NEAR(m->bounds().size().y, 8, 1e-4f);

  uint64_t v = m->version();
  m->vertices[0].y = 100;
  m->RecalculateBounds();
  m->MarkModified();
  EXPECT_GT(m->version(), v);
  EXPECT_GT(m->bounds().max().y, 99);

  m->indices.push_back(1000);
  m->indices.push_back(0);
  m->indices.push_back(1);
  std::string error;
  EXPECT_FALSE(m->Validate(&error));
  EXPECT_NE(error.find("out of range"), std::string::npos);
}

TEST(MeshRuntime, SubMeshesSplitTheIndexList) {
  auto m = Mesh::CreateQuad();
  std::vector<uint32_t> all = m->indices;
  m->SetSubMeshes({{all[0], all[1], all[2]}, {all[3], all[4], all[5]}});
  ASSERT_EQ(m->subMeshCount(), 2);
  EXPECT_EQ(m->GetSubMesh(1).indexStart, 3u);
  EXPECT_EQ(m->GetSubMesh(1).indexCount, 3u);
  EXPECT_EQ(m->GetSubMesh(2).indexCount, 0u);
}

TEST(BlendShapes, WeightsMoveVerticesByName) {
  auto eng = MakeHeadlessEngine();
  auto mesh = Mesh::CreateQuad();
  std::vector<Vector3> closed(mesh->vertexCount(), Vector3{0, -0.5f, 0});
  ASSERT_EQ(mesh->AddBlendShape("EyesClosed", closed), 0);
  // A shape with the wrong vertex count is refused with an error.
  EXPECT_EQ(mesh->AddBlendShape("Bad", {Vector3{}}), -1);
  EXPECT_TRUE(eng->log().Contains("Bad", LogLevel::Error));

  auto* go = GameObject::Create("Eyes");
  go->AddComponent<MeshFilter>(mesh);
  auto* r = go->AddComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(r->GetBlendShapeWeight(0), 0);
  r->SetBlendShapeWeight("EyesClosed", 100);
  EXPECT_EQ(r->GetBlendShapeWeight(0), 100);
  EXPECT_TRUE(r->HasActiveBlendShapes());
  Mesh baked;
  r->BakeBlendShapes(baked);
  EXPECT_NEAR(baked.vertices[0].y, mesh->vertices[0].y - 0.5f, 1e-5f);
  r->SetBlendShapeWeight(0, 50);
  r->BakeBlendShapes(baked);
  EXPECT_NEAR(baked.vertices[0].y, mesh->vertices[0].y - 0.25f, 1e-5f);

  // An index the mesh lacks reads 0 and is not written.
  r->SetBlendShapeWeight(7, 100);
  EXPECT_EQ(r->GetBlendShapeWeight(7), 0);
  EXPECT_TRUE(eng->log().Contains("no blend shape 7", LogLevel::Error));
}

}  // namespace
