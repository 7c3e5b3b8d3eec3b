// The navigation mesh built from terrains and obstacles, its queries, and agents that
// walk around an obstacle, stop short, stay on sloped ground and report what they
// cannot reach.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <cmath>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"

namespace {

using namespace engine;

// A wall across the middle of a 40 x 40 field, open at both ends: x in [18, 22],
// z in [5, 35].
constexpr float kWallMinX = 18, kWallMaxX = 22, kWallMinZ = 5, kWallMaxZ = 35;

// The helpers place terrain, a wall and an agent straight into the engine, and a test then either
// calls Build itself or leaves the mesh to be made when an agent or a scene needs it. Queries go
// through `nav` or the static NavMesh calls, which reach the same system. Time passes just when a
// test steps the engine, at 60 frames to the second.
class NavTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> eng = MakeHeadlessEngine();
  // Bound once to the first engine's system, so it must be declared after `eng`, and a test that
  // replaces the engine has to fetch the system again.
  NavMeshSystem& nav = eng->System<NavMeshSystem>();

  // `at` is the terrain's low corner, not its centre: size 40 at the origin covers 0 to 40 on x
  // and z. `h` takes both coordinates as 0 to 1 and returns a fraction of the 10 unit height, so
  // 0.4 means 4 units up. Without it the ground is flat.
  Terrain* Ground(const Vector3& at, float size, const std::function<float(float, float)>& h = {}) {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(33);
    data->SetSize({size, 10, size});
    if (h) {
      std::vector<float> hs(33 * 33);
      // Rows run along x, and dividing by 32 rather than 33 makes the last sample land exactly on
      // 1, the far edge.
      for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x) hs[z * 33 + x] = h(x / 32.0f, z / 32.0f);
      data->SetHeights(hs);
    }
    GameObject* go = GameObject::Create("Ground");
    go->transform()->SetPosition(at);
    return go->AddComponent<Terrain>(data);
  }
  void Wall() {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({(kWallMinX + kWallMaxX) / 2, 1, (kWallMinZ + kWallMaxZ) / 2});
    auto* ob = wall->AddComponent<NavMeshObstacle>();
    ob->size = {kWallMaxX - kWallMinX, 2, kWallMaxZ - kWallMinZ};
  }
  // A positive margin widens the box, so points merely close to the wall count as inside. Height
  // is ignored.
  static bool InWall(const Vector3& p, float margin) {
    return p.x > kWallMinX - margin && p.x < kWallMaxX + margin && p.z > kWallMinZ - margin &&
           p.z < kWallMaxZ + margin;
  }
  NavMeshAgent* Agent(const Vector3& at) {
    GameObject* go = GameObject::Create("Dino");
    go->transform()->SetPosition(at);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->speed = 6;
    a->acceleration = 20;
    return a;
  }
};

TEST_F(NavTest, PathGoesAroundAnObstacle) {
  Ground({0, 0, 0}, 40);
  Wall();
  ASSERT_TRUE(nav.Build());
  EXPECT_GT(nav.polygonCount(), 0);
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({10, 0, 20}, {30, 0, 20}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.corners.size(), 3u) << "it has to turn round an end of the wall";
  EXPECT_NEAR((path.corners.back() - Vector3{30, 0, 20}).magnitude(), 0, 0.3f);
  // The straight line is 20; round the nearer end it is about 2 x hypot(10, 15).
  EXPECT_GT(path.Length(), 30);
  // Hugging the wall costs hypot(8, 15) = 17 to its corner, 4 along its end and 17 back, 38 in
  // all, which leaves 2 for the clearance the path keeps.
  EXPECT_LT(path.Length(), 40);
  for (size_t i = 1; i < path.corners.size(); ++i) {
    // Corners alone could all be clear while a segment cuts through the wall, so points along it
    // are sampled, under a unit apart on a 17 unit leg.
    for (float t = 0; t <= 1; t += 0.05f) {
      Vector3 p = Vector3::Lerp(path.corners[i - 1], path.corners[i], t);
      EXPECT_FALSE(InWall(p, 0.2f)) << "segment " << i << " crosses the wall at " << p.x << "," << p.z;
    }
  }
}

// With a data folder, a built mesh is kept on disk and the next run on the same ground
// loads it instead of building; other ground, or a damaged file, builds anew.
TEST_F(NavTest, AMeshIsKeptBetweenRunsAndADamagedOneIsBuiltAgain) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dino-navcache-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto cached = [&] {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(dir / "cache"))
      for (auto& e : std::filesystem::directory_iterator(dir / "cache")) files.push_back(e.path());
    return files;
  };
  auto run = [&](bool wall, NavMeshPath& path) {
    // The old engine is destroyed before the next is made, so two never exist together. From here
    // on the fixture's `nav` refers to a dead system, hence the local `n`.
    eng.reset();
    eng = MakeHeadlessEngine();
    // Set before Build, which is where the kept mesh is looked for and written.
    eng->application().dataPath = dir.string();
    NavMeshSystem& n = eng->System<NavMeshSystem>();
    Ground({0, 0, 0}, 40);
    if (wall) Wall();
    EXPECT_TRUE(n.Build());
    EXPECT_TRUE(NavMesh::CalculatePath({10, 0, 20}, {30, 0, 20}, NavMesh::AllAreas, path));
    return n.polygonCount();
  };
  NavMeshPath built, loaded, other, rebuilt;
  const int polys = run(true, built);
  ASSERT_EQ(cached().size(), 1u);
  const auto file = cached()[0];
  const auto stamp = std::filesystem::last_write_time(file);
  EXPECT_EQ(run(true, loaded), polys);
  EXPECT_EQ(loaded.corners, built.corners) << "the loaded mesh finds the same path";
  EXPECT_EQ(std::filesystem::last_write_time(file), stamp) << "loaded, not written again";
  run(false, other);
  EXPECT_EQ(cached().size(), 2u) << "other ground is another mesh";
  EXPECT_LT(other.Length(), built.Length());
  {
    // Opening for both reading and writing keeps the contents, so three bytes change and the
    // file's length does not. The enclosing block closes the file, and so flushes it, before the
    // next run reads it.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x5a').put('\x5a').put('\x5a');
  }
  EXPECT_EQ(run(true, rebuilt), polys);
  EXPECT_EQ(rebuilt.corners, built.corners);
  EXPECT_TRUE(eng->log().Contains("is damaged; building it again", LogLevel::Warning));
  // An engine with no data folder takes over for teardown, and the one that used the folder is
  // gone before it is deleted.
  eng.reset();
  eng = MakeHeadlessEngine();
  std::filesystem::remove_all(dir);
}

TEST_F(NavTest, StaticCollidersBlockAndMovingOnesDoNot) {
  Ground({0, 0, 0}, 40);
  GameObject* wall = GameObject::Create("Wall");
  wall->transform()->SetPosition({20, 1.5f, 20});
  // The same footprint as Wall(), x 18 to 22 and z 5 to 35, so the same detour is expected.
  wall->AddComponent<BoxCollider>()->SetSize({4, 3, 30});
  GameObject* crate = GameObject::Create("Crate");  // pushed about by physics: not an obstacle
  crate->transform()->SetPosition({10, 0.5f, 10});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>();
  GameObject* pool = GameObject::Create("Pool");  // a trigger zone: not an obstacle
  pool->transform()->SetPosition({30, 0.5f, 10});
  auto* zone = pool->AddComponent<BoxCollider>();
  zone->SetSize({4, 1, 4});
  zone->SetIsTrigger(true);
  eng->Step();
  ASSERT_TRUE(nav.Build());
  NavMeshPath path;
  ASSERT_TRUE(nav.CalculatePath({10, 0, 20}, {30, 0, 20}, path));
  EXPECT_GT(path.Length(), 30) << "round the wall";
  NavMeshHit hit;
  EXPECT_TRUE(nav.SamplePosition({10, 0, 10}, hit, 0.3f)) << "under the crate is still ground";
  // The zone reaches 2 units out from this point, so had it been cut out of the mesh, nothing
  // would lie within 0.3.
  EXPECT_TRUE(nav.SamplePosition({30, 0, 10}, hit, 0.3f)) << "inside the trigger too";
}

TEST_F(NavTest, AgentWalksAroundTheObstacleToAReachablePoint) {
  Ground({0, 0, 0}, 40);
  Wall();
  NavMeshAgent* agent = Agent({10, 0, 20});
  const Vector3 goal{30, 0, 22};
  // Neither Build nor a frame has run yet, so the mesh and the whole path must be ready when this
  // returns.
  ASSERT_TRUE(agent->SetDestination(goal));
  EXPECT_FALSE(agent->pathPending());
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_GT(agent->remainingDistance(), 30);
  bool touchedWall = false;
  float lastRemaining = agent->remainingDistance();
  bool shrinking = true;
  // The limit of 12 seconds stops a stuck agent from hanging the test; about 38 units at speed 6
  // take a little over 6.
  for (int f = 0; f < 60 * 12 && agent->remainingDistance() > 0.05f; ++f) {
    eng->Step();
    touchedWall |= InWall(agent->transform()->position(), 0.1f);
    // The small allowance absorbs rounding between frames.
    shrinking &= agent->remainingDistance() <= lastRemaining + 1e-3f;
    lastRemaining = agent->remainingDistance();
  }
  eng->RunFrames(5);
  Vector3 p = agent->transform()->position();
  // Height is dropped because the mesh may lie slightly off the terrain.
  EXPECT_LT(Vector3::Distance({p.x, 0, p.z}, goal), 0.2f);
  EXPECT_FALSE(touchedWall);
  EXPECT_TRUE(shrinking) << "the remaining distance only goes down along the way";
  EXPECT_NEAR(agent->velocity().magnitude(), 0, 1e-3f) << "at rest on arrival";
  // It turned to face where it last walked: toward +x-ish, never backwards.
  EXPECT_GT(agent->transform()->forward().x, 0);
}

TEST_F(NavTest, UnreachablePointIsReportedAndTheAgentGoesAsNearAsItCan) {
  Ground({0, 0, 0}, 40);
  Ground({60, 0, 0}, 40);  // a second field beyond a 20 unit gap
  NavMeshAgent* agent = Agent({10, 0, 20});
  const Vector3 across{75, 0, 20};
  // A partial path still counts as success here; the status is what tells it from a full one.
  ASSERT_TRUE(agent->SetDestination(across));
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
  EXPECT_LT(agent->pathEndPosition().x, 40.1f);
  eng->RunFrames(60 * 8);
  // The distance is measured to the end of the partial path, not to the goal, which is still some
  // 35 units away.
  EXPECT_LT(agent->remainingDistance(), 0.05f);
  EXPECT_GT(agent->transform()->position().x, 38) << "at the near field's edge facing the goal";
  EXPECT_LT(agent->transform()->position().x, 40.1f);

  // Far from any mesh there is no path at all.
  EXPECT_FALSE(agent->SetDestination({500, 0, 500}));
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathInvalid);
  EXPECT_FALSE(agent->hasPath());
  eng->RunFrames(10);
  EXPECT_FLOAT_EQ(agent->velocity().magnitude(), 0);
}

TEST_F(NavTest, StoppingDistanceAndStopFlag) {
  Ground({0, 0, 0}, 40);
  NavMeshAgent* agent = Agent({5, 0, 5});
  agent->stoppingDistance = 2;
  ASSERT_TRUE(agent->SetDestination({25, 0, 5}));
  // Speed 6 is reached after 0.3 seconds, so half a second in the agent is about 2 units along and
  // moving at full speed when it is stopped.
  eng->RunFrames(30);
  Vector3 mid = agent->transform()->position();
  agent->isStopped = true;
  eng->RunFrames(30);
  // Exact equality: the flag halts the agent at once, with no sliding to a stop.
  EXPECT_EQ(agent->transform()->position().x, mid.x) << "stopped agents hold";
  EXPECT_FLOAT_EQ(agent->velocity().magnitude(), 0);
  // Clearing the flag resumes the old path without a new SetDestination.
  agent->isStopped = false;
  eng->RunFrames(60 * 6);
  // The goal at 25 less the stopping distance of 2.
  EXPECT_NEAR(agent->transform()->position().x, 23, 0.2f);
  EXPECT_NEAR(agent->remainingDistance(), 2, 0.2f);
}

TEST_F(NavTest, AgentStaysOnSlopedGround) {
  // Rises 4 units over 40 along x.
  Terrain* t = Ground({0, 0, 0}, 40, [](float u, float) { return 0.4f * u; });
  NavMeshAgent* agent = Agent({5, 0.5f, 20});
  ASSERT_TRUE(agent->SetDestination({35, 3.5f, 20}));
  float worst = 0;
  for (int f = 0; f < 60 * 8; ++f) {
    eng->Step();
    Vector3 p = agent->transform()->position();
    // The largest gap over the whole walk is kept, so one bad frame midway is not hidden by a good
    // arrival.
    worst = std::max(worst, std::fabs(p.y - t->SampleHeight(p)));
  }
  EXPECT_NEAR(agent->transform()->position().x, 35, 0.2f);
  EXPECT_LT(worst, 0.3f) << "within a voxel of the ground";
}

TEST_F(NavTest, SamplePositionFindsTheNearestGround) {
  Ground({0, 2, 0}, 40);
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({10, 3.5f, 10}, hit, 2));
  EXPECT_NEAR(hit.position.y, 2, 0.25f);
  EXPECT_NEAR(hit.distance, 1.5f, 0.25f);
  EXPECT_FALSE(NavMesh::SamplePosition({10, 9, 10}, hit, 2)) << "too far above";
  // The earlier success left `hit` filled in, so this shows that a failed query clears the flag.
  EXPECT_FALSE(hit.hit);
}

TEST_F(NavTest, BuiltAtSceneLoadForAScenesAgents) {
  eng->scenes().Register("Meadow", [this](Engine&) {
    Ground({0, 0, 0}, 40);
    Agent({5, 0, 5});
  });
  eng->scenes().LoadScene("Meadow");
  eng->RunFrames(3);
  EXPECT_TRUE(nav.hasNavMesh());
  auto* agent = GameObject::Find("Dino")->GetComponent<NavMeshAgent>();
  EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavTest, AgentMadeBeforeTheGroundFindsItLaterAndKeepsItsPathOnRebuild) {
  NavMeshAgent* agent = Agent({5, 0, 5});
  // With no terrain yet, this frame's attempt to build fails and logs the message counted at the
  // end.
  eng->Step();
  EXPECT_FALSE(agent->isOnNavMesh());
  Ground({0, 0, 0}, 40);
  eng->Step();
  ASSERT_TRUE(agent->SetDestination({30, 0, 5}));
  eng->RunFrames(30);
  // Rebuilt mid-walk, about 2 units along: the agent must carry its path over to the new mesh and
  // finish without being sent again.
  ASSERT_TRUE(nav.Build());  // e.g. after the ground changed
  EXPECT_TRUE(agent->hasPath());
  eng->RunFrames(60 * 6);
  EXPECT_NEAR(agent->transform()->position().x, 30, 0.2f);
  EXPECT_EQ(eng->log().Count("nothing to build from"), 1) << "said once, not every frame";
}

TEST_F(NavTest, NothingToBuildFromIsReported) {
  EXPECT_FALSE(nav.Build());
  EXPECT_TRUE(eng->log().Contains("nothing to build from", LogLevel::Warning));
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
}

}  // namespace
