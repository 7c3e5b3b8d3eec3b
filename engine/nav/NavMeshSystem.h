#pragma once
// The navigation mesh of an engine, built with Recast from the scene's ground (every
// enabled Terrain), its static solid colliders and its obstacles (NavMeshObstacle),
// queried with Detour.
//
// When it is built: at scene load when the scene has navigation agents or
// `buildOnSceneLoad` is set; otherwise on the first query. Build() rebuilds on demand
// (after the ground changed). A scene unload drops the mesh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshAgent;

class NavMeshSystem final : public EngineSystem {
 public:
  explicit NavMeshSystem(Engine& engine);
  ~NavMeshSystem() override;

  NavMeshBuildSettings settings;
  bool buildOnSceneLoad = false;
  // Static solid colliders on these layers join the build as boxes (when the physics
  // module is part of the build).
  bool includeStaticColliders = true;
  int colliderLayerMask = ~0;

  // Geometry beyond the scene's terrains (props that agents walk on): world triangles.
  struct SourceMesh {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
  };
  void AddSourceMesh(SourceMesh mesh) { extraSources_.push_back(std::move(mesh)); }
  void ClearSourceMeshes() { extraSources_.clear(); }

  // Builds from the scene now; false (with a logged reason) when there is nothing to
  // build from or Recast fails. The previous mesh is kept on failure.
  bool Build();
  // Builds from the given triangles and obstacle boxes only.
  bool Build(const std::vector<SourceMesh>& meshes, const std::vector<std::pair<Vector3, Vector3>>& obstacles);
  bool hasNavMesh() const;
  int polygonCount() const;
  void Clear();

  // Queries (building first when needed).
  bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance);
  bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path);

  // For the agents: polygon ids are opaque numbers (0 = none).
  uint32_t FindNearestPoly(const Vector3& p, const Vector3& halfExtents, Vector3* nearest);
  // Moves from `from` toward `to` over the mesh surface, sliding along its edges;
  // updates `ref` and returns the reached point with the mesh's height.
  Vector3 MoveAlongSurface(uint32_t& ref, const Vector3& from, const Vector3& to);

  // The Detour query object (a dtNavMeshQuery*, null without a mesh) and the filter
  // (a const dtQueryFilter*), for benchmarks that compare against Detour itself.
  void* nativeQuery() const;
  const void* nativeFilter() const;

  void OnSceneLoaded() override;
  void OnSceneUnloading() override { Clear(); }

  void Register(NavMeshAgent* a);
  void Unregister(NavMeshAgent* a);

 private:
  bool EnsureBuilt();
  const char* Install(unsigned char* data, int dataSize, int polys, uint64_t input);
  // Meshes are kept in <data folder>/cache between runs when the game has a writable one.
  std::string CacheFile(uint64_t key) const;
  bool LoadCached(const std::string& file, uint64_t key, uint64_t input);
  void SaveCached(const std::string& file, uint64_t key, const unsigned char* data, int size, int polys);
  struct Impl;
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  std::vector<SourceMesh> extraSources_;
  std::vector<NavMeshAgent*> agents_;
  bool triedBuild_ = false;
  bool reportedEmpty_ = false;
  int emptyFrame_ = -1;  // frame of the last build that found no ground, -1 otherwise
  uint64_t builtFrom_ = 0;  // a digest of the input the current mesh was built from
};

}  // namespace engine
