// Goal: 1,000 agent path queries (snap both ends, plan, straighten) cost within 1.2x of
// the same calls made on Detour directly. Also the build time of a meadow-sized mesh.
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <random>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/terrain/Terrain.h"

namespace {

using namespace engine;

// The ground, rocks and query pairs that the three benchmarks below share. The engine is a member
// initializer, so it exists before the constructor body creates any objects.
struct Field {
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
  std::vector<std::pair<Vector3, Vector3>> pairs;
  Field() {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(129);
    data->SetSize({120, 10, 120});
    // Row by row along z: sample (x, z) sits at z * 129 + x, and the stored values stay within
    // 0.05 to 0.15.
    std::vector<float> h(129 * 129);
    for (int z = 0; z < 129; ++z)
      for (int x = 0; x < 129; ++x) h[z * 129 + x] = 0.1f + 0.05f * std::sin(x * 0.1f) * std::cos(z * 0.13f);
    data->SetHeights(h);
    GameObject::Create("Ground")->AddComponent<Terrain>(data);
    for (int i = 0; i < 12; ++i) {
      GameObject* rock = GameObject::Create("Rock");
      // Four columns 28 apart by three rows 35 apart: i = 6 gives column 2, row 1, so x = 66, z =
      // 50.
      rock->transform()->SetPosition({10.0f + (i % 4) * 28, 1, 15.0f + (i / 4) * 35});
      rock->AddComponent<NavMeshObstacle>()->size = {6, 4, 14};
    }
    eng->System<NavMeshSystem>().Build();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(2, 118);
    // The fixed seed gives each run the same pairs. An end may fall on a rock, so queries have to
    // snap it to the mesh first.
    for (int i = 0; i < 1000; ++i) pairs.push_back({{coord(rng), 1, coord(rng)}, {coord(rng), 1, coord(rng)}});
  }
};

// Built on the first call, which each benchmark makes before its timed loop, so setup is never
// measured and both query benchmarks use the same pairs.
Field& TheField() {
  static Field f;
  return f;
}

void BM_NavMeshCalculatePath1000(benchmark::State& state) {
  Field& f = TheField();
  auto& nav = f.eng->System<NavMeshSystem>();
  NavMeshPath path;
  for (auto _ : state) {
    for (auto& [a, b] : f.pairs) {
      nav.CalculatePath(a, b, path);
      benchmark::DoNotOptimize(path.corners.data());
    }
  }
}
BENCHMARK(BM_NavMeshCalculatePath1000)->Unit(benchmark::kMillisecond);

void BM_DetourDirect1000(benchmark::State& state) {
  Field& f = TheField();
  auto& nav = f.eng->System<NavMeshSystem>();
  auto* q = static_cast<dtNavMeshQuery*>(nav.nativeQuery());
  auto* filter = static_cast<const dtQueryFilter*>(nav.nativeFilter());
  // Half extents of the snap box: an end at y = 1 finds polygons from y = -3 to 5, and 2 to each
  // side.
  const float ext[3] = {2, 4, 2};
  // These sizes must match the limits passed below: 512 polygons, and 256 corners of three floats
  // each.
  dtPolyRef polys[512];
  float corners[256 * 3];
  unsigned char flags[256];
  dtPolyRef refs[256];
  for (auto _ : state) {
    for (auto& [a, b] : f.pairs) {
      float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, sa[3], sb[3];
      dtPolyRef ra = 0, rb = 0;
      q->findNearestPoly(pa, ext, filter, &ra, sa);
      q->findNearestPoly(pb, ext, filter, &rb, sb);
      // A zero reference means no polygon lay in the box, so there is nothing to plan between.
      if (!ra || !rb) continue;
      int n = 0, nc = 0;
      q->findPath(ra, rb, sa, sb, filter, polys, &n, 512);
      if (n) q->findStraightPath(sa, sb, polys, n, corners, flags, refs, &nc, 256);
      benchmark::DoNotOptimize(corners);
    }
  }
}
BENCHMARK(BM_DetourDirect1000)->Unit(benchmark::kMillisecond);

void BM_BuildMeadowMesh(benchmark::State& state) {
  Field& f = TheField();
  auto& nav = f.eng->System<NavMeshSystem>();
  // Rebuilds the mesh of the shared Field, not of a private copy.
  for (auto _ : state) benchmark::DoNotOptimize(nav.Build());
}
BENCHMARK(BM_BuildMeadowMesh)->Unit(benchmark::kMillisecond);

}  // namespace
