#include "engine/nav/NavMeshSystem.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/platform/CacheFile.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainMesh.h"
#include "engine/terrain/TerrainSystem.h"

#if DINO_NAV_WITH_PHYSICS
#include "engine/physics/Collider.h"
#include "engine/physics/TerrainCollider.h"
#endif

namespace engine {

namespace {
constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

// Recast's build steps all report through a context; ours keeps no timers or log.
class QuietContext : public rcContext {
 public:
  QuietContext() : rcContext(false) {}
};

// A closed box as triangles, wound like the ground so its top faces up.
NavMeshSystem::SourceMesh BoxMesh(const Vector3& mn, const Vector3& mx) {
  NavMeshSystem::SourceMesh m;
  for (int i = 0; i < 8; ++i) m.vertices.push_back({i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z});
  // Each face as two triangles; only the top needs the right winding (walkable test),
  // the sides are steep whichever way they face.
  m.indices = {2, 6, 7, 2, 7, 3,   // top (y max)
               0, 1, 5, 0, 5, 4,   // bottom
               0, 2, 3, 0, 3, 1,   // z min
               4, 5, 7, 4, 7, 6,   // z max
               0, 4, 6, 0, 6, 2,   // x min
               1, 3, 7, 1, 7, 5};  // x max
  return m;
}

template <class T, void (*Free)(T*)>
struct Owned {
  T* p = nullptr;
  ~Owned() { if (p) Free(p); }
};
}  // namespace

float NavMeshPath::Length() const {
  float len = 0;
  for (size_t i = 1; i < corners.size(); ++i) len += Vector3::Distance(corners[i - 1], corners[i]);
  return len;
}

struct NavMeshSystem::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  int polys = 0;
  ~Impl() { Reset(); }
  void Reset() {
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    polys = 0;
  }
};

NavMeshSystem::NavMeshSystem(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  impl_->filter.setIncludeFlags(kWalkFlag);
  impl_->filter.setExcludeFlags(0);
}

NavMeshSystem::~NavMeshSystem() = default;

bool NavMeshSystem::hasNavMesh() const { return impl_->mesh != nullptr; }
int NavMeshSystem::polygonCount() const { return impl_->polys; }

void NavMeshSystem::Clear() {
  impl_->Reset();
  triedBuild_ = false;
}

bool NavMeshSystem::Build() {
  std::vector<SourceMesh> meshes = extraSources_;
  if (auto* terrains = engine_.FindSystem<TerrainSystem>()) {
    for (Terrain* t : terrains->terrains()) {
      if (!t->terrainData || !t->isActiveAndEnabled()) continue;
      // Half the height samples are plenty for walking surfaces and keep big
      // terrains quick to voxelize.
      int step = t->terrainData->heightmapResolution() > 200 ? 2 : 1;
      TerrainMeshData m = BuildTerrainMesh(*t->terrainData, step);
      SourceMesh s;
      Vector3 o = t->GetPosition();
      s.vertices.reserve(m.vertices.size());
      for (const Vector3& v : m.vertices) s.vertices.push_back(v + o);
      s.indices = std::move(m.indices);
      meshes.push_back(std::move(s));
    }
  }
  std::vector<std::pair<Vector3, Vector3>> boxes;
  for (GameObject* go : engine_.objects()) {
    if (!go->activeInHierarchy()) continue;
    for (auto* ob : go->GetComponents<NavMeshObstacle>()) {
      Vector3 mn, mx;
      ob->WorldBox(mn, mx);
      boxes.emplace_back(mn, mx);
    }
#if DINO_NAV_WITH_PHYSICS
    // Static solid colliders stand on the ground as boxes: agents walk round them (or
    // onto a low wide one). Triggers (water, touch zones) and moving bodies do not count;
    // terrains come in above with their real surface.
    if (!includeStaticColliders) continue;
    for (auto* col : go->GetComponents<Collider>()) {
      if (!col->isActiveAndEnabled() || col->isTrigger() || col->attachedRigidbody() ||
          dynamic_cast<TerrainCollider*>(col) || !(colliderLayerMask & (1 << go->layer())))
        continue;
      Bounds b = col->bounds();
      if (b.extents.sqrMagnitude() <= 0) continue;
      meshes.push_back(BoxMesh(b.min(), b.max()));
    }
#endif
  }
  triedBuild_ = true;
  return Build(meshes, boxes);
}

bool NavMeshSystem::Build(const std::vector<SourceMesh>& meshes,
                          const std::vector<std::pair<Vector3, Vector3>>& obstacles) {
  triedBuild_ = true;
  std::vector<float> verts;
  std::vector<int> tris;
  for (const SourceMesh& m : meshes) {
    const int base = static_cast<int>(verts.size() / 3);
    for (const Vector3& v : m.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    for (uint32_t i : m.indices) {
      if (i >= m.vertices.size()) {
        engine_.log().Write(LogLevel::Error, "NavMesh: a source mesh has an index past its vertices");
        return false;
      }
      tris.push_back(base + static_cast<int>(i));
    }
  }
  const int nverts = static_cast<int>(verts.size() / 3);
  const int ntris = static_cast<int>(tris.size() / 3);
  if (ntris == 0) {
    // Said once: queries keep asking until ground appears.
    if (!reportedEmpty_) engine_.log().Write(LogLevel::Warning, "NavMesh: nothing to build from (no ground in the scene)");
    reportedEmpty_ = true;
    emptyFrame_ = engine_.time().frameCount;
    return false;
  }
  reportedEmpty_ = false;
  emptyFrame_ = -1;

  // Recast makes the same mesh from the same input. A scene whose agents asked for the
  // mesh while it was being set up asks again once it is loaded; unless something moved
  // in between, the mesh it has is the one it would get.
  uint64_t input = 1469598103934665603ull;
  auto mix = [&input](const void* data, size_t bytes) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) input = (input ^ b[i]) * 1099511628211ull;
  };
  mix(verts.data(), verts.size() * sizeof(float));
  mix(tris.data(), tris.size() * sizeof(int));
  for (const auto& [mn, mx] : obstacles) {
    mix(&mn, sizeof mn);
    mix(&mx, sizeof mx);
  }
  mix(&settings, sizeof settings);
  if (impl_->mesh && input == builtFrom_) return true;

  const NavMeshBuildSettings& s = settings;
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = static_cast<int>(s.minRegionArea * s.minRegionArea);
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // A later run of the game on the same ground loads the mesh it made last time: the
  // file is named by the input and the whole Recast recipe, so any change builds anew.
  const uint64_t digest = input;
  mix(&cfg, sizeof cfg);
  const uint64_t cacheKey = input;
  const std::string cacheFile = CacheFile(cacheKey);
  input = digest;
  if (LoadCached(cacheFile, cacheKey, input)) return true;

  QuietContext ctx;
  auto fail = [this](const char* step) {
    engine_.log().Write(LogLevel::Error, std::string("NavMesh: Recast failed to ") + step);
    return false;
  };
  Owned<rcHeightfield, rcFreeHeightField> hf{rcAllocHeightfield()};
  if (!hf.p || !rcCreateHeightfield(&ctx, *hf.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("make the height field");
  std::vector<unsigned char> areas(ntris, 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *hf.p, cfg.walkableClimb))
    return fail("voxelize the ground");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf.p);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf.p);

  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
  if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p, *chf.p))
    return fail("compact the height field");
  // Obstacles first, so eroding by the agent's radius also keeps agents off them.
  for (const auto& [mn, mx] : obstacles) {
    float bmin[3] = {mn.x, mn.y - s.agentClimb, mn.z}, bmax[3] = {mx.x, mx.y + s.agentHeight, mx.z};
    rcMarkBoxArea(&ctx, bmin, bmax, RC_NULL_AREA, *chf.p);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p)) return fail("erode by the agent radius");
  if (!rcBuildDistanceField(&ctx, *chf.p)) return fail("build the distance field");
  if (!rcBuildRegions(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("build regions");

  Owned<rcContourSet, rcFreeContourSet> cset{rcAllocContourSet()};
  if (!cset.p || !rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p))
    return fail("trace contours");
  Owned<rcPolyMesh, rcFreePolyMesh> pmesh{rcAllocPolyMesh()};
  if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p)) return fail("build polygons");
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh{rcAllocPolyMeshDetail()};
  if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                         *dmesh.p))
    return fail("build the detail mesh");
  if (pmesh.p->npolys == 0) {
    engine_.log().Write(LogLevel::Warning, "NavMesh: the ground has no walkable area for the agent size");
    return false;
  }
  if (pmesh.p->nverts >= 0xffff) {
    engine_.log().Write(LogLevel::Error, "NavMesh: too many vertices for one tile; raise the cell size");
    return false;
  }
  for (int i = 0; i < pmesh.p->npolys; ++i) pmesh.p->flags[i] = pmesh.p->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh.p->verts;
  params.vertCount = pmesh.p->nverts;
  params.polys = pmesh.p->polys;
  params.polyAreas = pmesh.p->areas;
  params.polyFlags = pmesh.p->flags;
  params.polyCount = pmesh.p->npolys;
  params.nvp = pmesh.p->nvp;
  params.detailMeshes = dmesh.p->meshes;
  params.detailVerts = dmesh.p->verts;
  params.detailVertsCount = dmesh.p->nverts;
  params.detailTris = dmesh.p->tris;
  params.detailTriCount = dmesh.p->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, pmesh.p->bmin);
  rcVcopy(params.bmax, pmesh.p->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("pack the navigation data");
  SaveCached(cacheFile, cacheKey, data, dataSize, pmesh.p->npolys);
  const char* failed = Install(data, dataSize, pmesh.p->npolys, input);
  return failed ? fail(failed) : true;
}

// Takes packed navigation data (and frees it, also on failure); the failed step, or null.
const char* NavMeshSystem::Install(unsigned char* data, int dataSize, int polys, uint64_t input) {
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    if (mesh) dtFreeNavMesh(mesh);
    else dtFree(data);
    return "load the navigation data";
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(mesh, 4096))) {
    if (query) dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return "make a query";
  }
  impl_->Reset();
  builtFrom_ = input;
  impl_->mesh = mesh;
  impl_->query = query;
  impl_->polys = polys;
  // Agents on the old mesh find their polygon again on the new one.
  for (NavMeshAgent* a : agents_) a->OnNavMeshRebuilt();
  return nullptr;
}

namespace {
// One file per ground (the island's and the meadow's are both kept); the payload is the
// polygon count, then the packed Detour data.
const CacheFiles& NavCache() {
  static const CacheFiles files("navmesh", "DNAV", 2, CacheFiles::Keep::All);
  return files;
}
}  // namespace

std::string NavMeshSystem::CacheFile(uint64_t key) const { return NavCache().PathFor(engine_.application(), key); }

bool NavMeshSystem::LoadCached(const std::string& file, uint64_t key, uint64_t input) {
  CacheReadResult cached = NavCache().Read(file, key, 256u << 20);
  int32_t polys = 0;
  if (cached.ok() && cached.payload.size() > sizeof polys) {
    std::memcpy(&polys, cached.payload.data(), sizeof polys);
    const size_t size = cached.payload.size() - sizeof polys;
    if (polys > 0) {
      auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
      if (!data) return false;
      std::memcpy(data, cached.payload.data() + sizeof polys, size);
      return Install(data, static_cast<int>(size), polys, input) == nullptr;
    }
  }
  if (cached.ok() || cached.status == CacheReadStatus::Damaged)
    engine_.log().Write(LogLevel::Warning, "NavMesh: the cached mesh " + file + " is damaged; building it again");
  return false;
}

void NavMeshSystem::SaveCached(const std::string& file, uint64_t key, const unsigned char* data, int size, int polys) {
  std::string payload(sizeof(int32_t) + static_cast<size_t>(size), '\0');
  const int32_t count = polys;
  std::memcpy(payload.data(), &count, sizeof count);
  std::memcpy(payload.data() + sizeof count, data, static_cast<size_t>(size));
  // No cache this time when it cannot be written; the mesh itself is fine.
  NavCache().Write(file, key, payload);
}

bool NavMeshSystem::EnsureBuilt() {
  if (impl_->mesh) return true;
  // A scene with no ground yet (agents made before it) tries again on a later frame;
  // a build that failed for other reasons waits for an explicit Build or a scene load.
  bool retryEmpty = emptyFrame_ >= 0 && emptyFrame_ != engine_.time().frameCount;
  if (!triedBuild_ || retryEmpty) Build();
  return impl_->mesh != nullptr;
}

uint32_t NavMeshSystem::FindNearestPoly(const Vector3& p, const Vector3& ext, Vector3* nearest) {
  if (!EnsureBuilt()) return 0;
  float c[3] = {p.x, p.y, p.z}, e[3] = {ext.x, ext.y, ext.z}, out[3] = {p.x, p.y, p.z};
  dtPolyRef ref = 0;
  if (dtStatusFailed(impl_->query->findNearestPoly(c, e, &impl_->filter, &ref, out))) return 0;
  if (ref && nearest) *nearest = {out[0], out[1], out[2]};
  return ref;
}

Vector3 NavMeshSystem::MoveAlongSurface(uint32_t& ref, const Vector3& from, const Vector3& to) {
  if (!impl_->mesh || !ref) return to;
  float s[3] = {from.x, from.y, from.z}, e[3] = {to.x, to.y, to.z}, out[3];
  dtPolyRef visited[16];
  int nvisited = 0;
  if (dtStatusFailed(impl_->query->moveAlongSurface(ref, s, e, &impl_->filter, out, visited, &nvisited, 16)) ||
      nvisited == 0)
    return from;
  ref = visited[nvisited - 1];
  float h = out[1];
  if (dtStatusSucceed(impl_->query->getPolyHeight(ref, out, &h))) out[1] = h;
  return {out[0], out[1], out[2]};
}

bool NavMeshSystem::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) {
  hit = NavMeshHit{};
  if (maxDistance <= 0) return false;
  Vector3 nearest;
  uint32_t ref = FindNearestPoly(source, {maxDistance, maxDistance, maxDistance}, &nearest);
  if (!ref) return false;
  float d = Vector3::Distance(source, nearest);
  if (d > maxDistance) return false;
  hit.position = nearest;
  hit.distance = d;
  hit.hit = true;
  return true;
}

bool NavMeshSystem::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) {
  path.ClearCorners();
  if (!EnsureBuilt()) return false;
  // Start and end are snapped to the mesh within a little more than an agent's size.
  const Vector3 ext{2, 4, 2};
  Vector3 start, end;
  dtPolyRef startRef = FindNearestPoly(from, ext, &start);
  dtPolyRef endRef = FindNearestPoly(to, ext, &end);
  if (!startRef || !endRef) return false;
  float s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  dtStatus st = impl_->query->findPath(startRef, endRef, s, e, &impl_->filter, polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  bool partial = (st & DT_PARTIAL_RESULT) != 0 || polys[npolys - 1] != endRef;
  float target[3] = {e[0], e[1], e[2]};
  if (partial) {
    // Walk to the point of the last reachable polygon nearest the destination.
    impl_->query->closestPointOnPoly(polys[npolys - 1], e, target, nullptr);
  }
  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef cornerRefs[kMaxCorners];
  int ncorners = 0;
  if (dtStatusFailed(impl_->query->findStraightPath(s, target, polys, npolys, corners, flags, cornerRefs, &ncorners,
                                                    kMaxCorners)) ||
      ncorners == 0)
    return false;
  path.corners.reserve(ncorners);
  for (int i = 0; i < ncorners; ++i) path.corners.push_back({corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]});
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

void* NavMeshSystem::nativeQuery() const { return impl_->query; }
const void* NavMeshSystem::nativeFilter() const { return &impl_->filter; }

void NavMeshSystem::OnSceneLoaded() {
  triedBuild_ = false;
  if (buildOnSceneLoad || !agents_.empty()) Build();
}

void NavMeshSystem::Register(NavMeshAgent* a) {
  if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
}
void NavMeshSystem::Unregister(NavMeshAgent* a) { agents_.erase(std::remove(agents_.begin(), agents_.end(), a), agents_.end()); }

namespace NavMesh {
bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
  (void)areaMask;  // one walkable area
  return Engine::Get().System<NavMeshSystem>().SamplePosition(sourcePosition, hit, maxDistance);
}
bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask, NavMeshPath& path) {
  (void)areaMask;
  return Engine::Get().System<NavMeshSystem>().CalculatePath(sourcePosition, targetPosition, path);
}
}  // namespace NavMesh

void NavMeshObstacle::WorldBox(Vector3& mn, Vector3& mx) const {
  Vector3 s = transform()->lossyScale();
  Vector3 c = transform()->TransformPoint(center);
  Vector3 half{std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
  mn = c - half;
  mx = c + half;
}

}  // namespace engine
