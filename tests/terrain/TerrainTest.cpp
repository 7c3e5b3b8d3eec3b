// Terrain sampling against analytic heightmaps, detail cells, trees and water lookups.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainMesh.h"
#include "engine/terrain/TerrainSystem.h"
#include "engine/terrain/WaterVolume.h"

namespace {

using namespace engine;

// Terrains built from height formulas are sampled, and the results compared with values worked out
// from the same formulas. MakeTerrain puts its terrain off the origin, so a mix-up of local,
// normalized and world coordinates shows up as a wrong number. The tests then query the Terrain
// component or its TerrainData, or hand that data to the mesh builders. Water is asked of
// TerrainSystem instead, and bad input goes to a bare TerrainData.
class TerrainTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();

  // A terrain 200 x 40 x 100 at (-50, 3, 20) whose normalized height is f(u, v).
  Terrain* MakeTerrain(const std::function<float(float, float)>& f, int res = 65) {
    auto data = std::make_shared<TerrainData>();
    // Resolution comes before the heights, because SetHeights refuses an array that does not fit
    // it.
    data->SetHeightmapResolution(res);
    data->SetSize({200, 40, 100});
    std::vector<float> h(res * res);
    // Rows run along z. Dividing by res - 1 puts the last sample exactly on 1, so the grid reaches
    // the far edges.
    for (int z = 0; z < res; ++z)
      for (int x = 0; x < res; ++x) h[z * res + x] = f(x / float(res - 1), z / float(res - 1));
    data->SetHeights(std::move(h));
    GameObject* go = GameObject::Create("Terrain");
    go->transform()->SetPosition({-50, 3, 20});
    return go->AddComponent<Terrain>(data);
  }
};

TEST_F(TerrainTest, HeightAndNormalOnAKnownSlope) {
  // h = 0.3 u + 0.2 v: world height 12 per 200 along x and 8 per 100 along z.
  Terrain* t = MakeTerrain([](float u, float v) { return 0.3f * u + 0.2f * v; });
  // The normal of y = h(x, z) is (-dh/dx, 1, -dh/dz), here (-0.06, 1, -0.08) before normalizing.
  const Vector3 expectedNormal = Vector3{-12.0f / 200, 1, -8.0f / 100}.normalized();
  struct Probe {
    float x, z;
  };
  // Two opposite corners, a point on a sample (cells are 3.125 by 1.5625), one between samples and
  // one in the last column of cells.
  for (Probe p : {Probe{-50, 20}, Probe{0, 45}, Probe{73.3f, 61.7f}, Probe{150, 120}, Probe{149.9f, 20.1f}}) {
    float u = (p.x + 50) / 200, v = (p.z - 20) / 100;
    // The expected value leaves out the terrain's own y of 3, so SampleHeight is relative to the
    // terrain.
    EXPECT_NEAR(t->SampleHeight({p.x, 0, p.z}), 12 * u + 8 * v, 1e-3f) << p.x << "," << p.z;
    Vector3 n = t->terrainData->GetInterpolatedNormal(u, v);
    EXPECT_NEAR((n - expectedNormal).magnitude(), 0, 1e-4f) << p.x << "," << p.z;
  }
  EXPECT_NEAR(t->terrainData->GetSteepness(0.5f, 0.5f), Vector3::Angle(Vector3::up(), expectedNormal), 1e-3f);
  // Outside, the nearest edge is used; the normalized test says so.
  float u, v;
  EXPECT_FALSE(t->WorldToNormalized({-60, 0, 30}, u, v));
  // Carrying the slope on past the edge would give 12 * -0.05 = -0.6 here instead of 0.
  EXPECT_NEAR(t->SampleHeight({-60, 0, 20}), 0, 1e-4f);
}

TEST_F(TerrainTest, CurvedGroundMatchesItsFormulaAtSamplesAndBetween) {
  // h = 0.5 u² (a valley side): central differences are exact for a quadratic.
  const int res = 65;
  Terrain* t = MakeTerrain([](float u, float) { return 0.5f * u * u; }, res);
  // Interior samples, so a central difference has a neighbour on both sides.
  for (int x : {8, 32, 60}) {
    float u = x / float(res - 1);
    float slope = 0.5f * 2 * u * 40 / 200;  // d(height)/d(world x)
    Vector3 n = t->terrainData->GetInterpolatedNormal(u, 0.5f);
    EXPECT_NEAR((n - Vector3{-slope, 1, 0}.normalized()).magnitude(), 0, 1e-4f) << x;
    EXPECT_NEAR(t->terrainData->GetHeight(x, 10), 0.5f * u * u * 40, 1e-4f);
  }
  // Between samples bilinear interpolation stays within a cell's curvature error.
  float u = 0.4321f;
  // The height is 20 u², so across a cell of 1/64 the chord is off by at most 40 / 64² / 8, about
  // 0.0012.
  EXPECT_NEAR(t->terrainData->GetInterpolatedHeight(u, 0.2f), 0.5f * u * u * 40, 0.01f);
}

TEST_F(TerrainTest, GrassCellHasDensityAndItsNeighbourNone) {
  Terrain* t = MakeTerrain([](float, float) { return 0.1f; });
  TerrainData& d = *t->terrainData;
  d.SetDetailResolution(128);
  int layer = d.AddDetailLayer(DetailLayer{});
  d.SetDetailDensity(layer, 40, 70, 3);

  // The world point inside that cell, found the way the grazing search finds it.
  Vector3 p = t->DetailCellToWorld(40, 70) + Vector3{0.5f, 0, 0.3f};
  int cx, cz;
  // A detail cell is 200/128 = 1.5625 by 100/128 = 0.78 units, so the offset of (0.5, 0.3) must
  // not change the cell.
  t->WorldToDetailCell(p, cx, cz);
  EXPECT_EQ(cx, 40);
  EXPECT_EQ(cz, 70);
  EXPECT_GT(d.GetDetailDensity(layer, cx, cz), 0);
  EXPECT_EQ(d.GetDetailDensity(layer, cx + 1, cz), 0);
  EXPECT_EQ(d.GetDetailDensity(layer, cx, cz - 1), 0);
  // The block starts at (39, 69), which puts cell (40, 70) at [1][1].
  auto block = d.GetDetailLayer(39, 69, 3, 3, layer);
  EXPECT_EQ(block[1][1], 3);
  EXPECT_EQ(block[1][2], 0);
  EXPECT_EQ(d.GetDetailDensity(layer, -1, 5), 0) << "outside reads none";
  EXPECT_EQ(d.GetDetailDensity(7, 40, 70), 0) << "a missing layer reads none";
  // Unlike SampleHeight, this is a world position: the terrain's 3 plus 0.1 * 40.
  EXPECT_NEAR(t->DetailCellToWorld(40, 70).y, 3 + 4, 1e-4f);

  TerrainMeshData grass = BuildDetailMesh(d, layer, 3);
  EXPECT_EQ(grass.vertices.size(), 3u * 2 * 3) << "three tufts of two blades";
}

TEST_F(TerrainTest, TreesStandOnTheGroundOnTheTreeLayer) {
  Terrain* t = MakeTerrain([](float u, float) { return 0.25f * u; });
  eng->SetLayerName(9, "Tree");
  t->treeLayer = 9;
  t->terrainData->treePrototypes.push_back(TreePrototype{});
  // Tree positions are normalized: x = 0.5 * 200 - 50 = 50 and z = 0.25 * 100 + 20 = 45. The
  // stored y of 0 is not used as the height; the ground gives 3 + 5 = 8.
  t->terrainData->treeInstances.push_back(TreeInstance{{0.5f, 0, 0.25f}, 0, 1.5f, 2.0f, 30});
  const auto& trees = t->CreateTreeObjects();
  ASSERT_EQ(trees.size(), 1u);
  GameObject* tree = trees[0];
  EXPECT_EQ(tree->layer(), 9);
  EXPECT_EQ(tree->name(), "Tree");
  Vector3 p = tree->transform()->position();
  EXPECT_NEAR(p.x, 50, 1e-4f);
  EXPECT_NEAR(p.z, 45, 1e-4f);
  EXPECT_NEAR(p.y, 3 + 0.125f * 40, 1e-4f);
  EXPECT_NEAR(tree->transform()->localScale().y, 2, 1e-6f);
  // Building again replaces them.
  t->CreateTreeObjects();
  eng->Step();
  EXPECT_EQ(t->transform()->childCount(), 1);
}

TEST_F(TerrainTest, MeshFollowsTheHeightsWithTheColliderDiagonal) {
  Terrain* t = MakeTerrain([](float u, float v) { return 0.5f * u + 0.25f * v; }, 9);
  TerrainMeshData full = BuildTerrainMesh(*t->terrainData, 1, [](float h, float, float, float) {
    return Color{h / 40, 0, 0, 1};
  });
  ASSERT_EQ(full.vertices.size(), 81u);
  EXPECT_EQ(full.indices.size(), 8u * 8 * 6);
  // Vertex 80 is the far corner, 0.75 * 40 = 30 in the terrain's own space, without the 3.
  EXPECT_NEAR(full.vertices[80].y, 30, 1e-4f);
  EXPECT_NEAR(full.colors[80].r, 0.75f, 1e-4f);
  // First triangle is clockwise seen from above: its normal points up.
  Vector3 a = full.vertices[full.indices[0]], b = full.vertices[full.indices[1]], c = full.vertices[full.indices[2]];
  EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0);
  // A coarser mesh keeps the far edge.
  TerrainMeshData coarse = BuildTerrainMesh(*t->terrainData, 3);
  // A step of 3 does not land on sample 8, so that one is added. Stopping at 6 would end the mesh
  // at x = 150.
  EXPECT_EQ(coarse.vertices.size(), 16u);  // samples 0, 3, 6, 8
  EXPECT_NEAR(coarse.vertices.back().x, 200, 1e-4f);
}

TEST_F(TerrainTest, WaterVolumesReportTheirSurface) {
  GameObject* lake = GameObject::Create("water");
  lake->transform()->SetPosition({10, 6, 10});
  auto* w = lake->AddComponent<WaterVolume>();
  // The object's position is the middle of the surface, so the water spans 0 to 20 in x and z and
  // 2 to 6 in y.
  w->size = {20, 4, 20};
  auto& sys = eng->System<TerrainSystem>();
  float y = 0;
  EXPECT_TRUE(sys.FindWaterSurface({15, 4, 5}, y));
  EXPECT_FLOAT_EQ(y, 6);
  EXPECT_FALSE(sys.FindWaterSurface({15, 7, 5}, y)) << "above the surface";
  EXPECT_TRUE(sys.FindWaterSurface({15, 7, 5}, y, 2)) << "within the margin above it";
  EXPECT_FALSE(sys.FindWaterSurface({25, 4, 5}, y)) << "beside the lake";
  EXPECT_FALSE(sys.FindWaterSurface({15, 1, 5}, y)) << "below its floor";
  lake->SetActive(false);
  EXPECT_FALSE(sys.FindWaterSurface({15, 4, 5}, y));
}

TEST_F(TerrainTest, BadInputIsRefusedWithALogLine) {
  TerrainData d;
  d.SetHeightmapResolution(1);
  EXPECT_EQ(d.heightmapResolution(), 33);
  // A side of 33 samples needs 1089 values; three are refused with an error.
  d.SetHeights({1, 2, 3});
  EXPECT_TRUE(eng->log().Contains("SetHeights wants", LogLevel::Error));
  // Normalizing a position divides by the size, so a zero width must not get in.
  d.SetSize({0, 1, 1});
  EXPECT_FLOAT_EQ(d.size().x, 100);
}

}  // namespace
