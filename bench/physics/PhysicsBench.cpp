// What the engine's physics layer costs on top of Bullet itself (the goal: within 1.05x
// of Bullet alone in this same program): a fixed step of rolling capsules on a 257 x 257
// height field, batches of downward rays against it, and batches of mixed rays in an
// island scene built on it, each measured through the engine and through Bullet used
// directly with the same world settings. Run pinned with repetitions and read the
// side-by-side ratios:
//   taskset -c 3 ./build/default/bench/physics/physics_bench --benchmark_filter=RaysSideBySide --benchmark_repetitions=5
// Every 100 steps the capsules are put back where they started (not timed), so the
// scene keeps rolling instead of coming to rest.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "SideBySide.h"

namespace {

using namespace engine;

constexpr int kGrid = 257;
constexpr float kSize = 256;
constexpr float kHeight = 40;
constexpr int kEpisode = 100;
constexpr float kDt = 0.02f;

// Normalized heights: a slope down towards +x with rolling bumps.
std::vector<float> TerrainHeights() {
  std::vector<float> h(static_cast<size_t>(kGrid * kGrid));
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      float x = static_cast<float>(i), z = static_cast<float>(j);
      float v = 0.8f - 0.6f * x / (kGrid - 1) + 0.05f * std::sin(x * 0.21f) * std::cos(z * 0.17f);
      h[static_cast<size_t>(j * kGrid + i)] = std::fmin(1.0f, std::fmax(0.0f, v));
    }
  return h;
}

std::vector<btVector3> StartPositions(int n) {
  std::vector<btVector3> out;
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  float spacing = std::fmin(6.0f, 200.0f / static_cast<float>(side));
  for (int k = 0; k < n; ++k) {
    float x = 20 + spacing * static_cast<float>(k % side);
    float z = 20 + spacing * static_cast<float>(k / side);
    out.emplace_back(x, kHeight + 2, z);
  }
  return out;
}

// ---------------------------------------------------------------- through the engine

struct EngineScene {
  std::unique_ptr<Engine> engine;
  std::vector<Rigidbody*> bodies;
  std::vector<btVector3> start;

  explicit EngineScene(int capsules) {
    engine = MakeHeadlessEngine();
    engine->log().SetEchoToStderr(false);
    GameObject* terrain = GameObject::Create("DINOISLAND");
    terrain->AddComponent<TerrainCollider>()->SetHeights(kGrid, kGrid, TerrainHeights(), {kSize, kHeight, kSize});
    start = StartPositions(capsules);
    for (int k = 0; k < capsules; ++k) {
      GameObject* go = GameObject::Create("Capsule");
      go->transform()->SetPosition({start[static_cast<size_t>(k)].x(), start[static_cast<size_t>(k)].y(),
                                    start[static_cast<size_t>(k)].z()});
      auto* cap = go->AddComponent<CapsuleCollider>();
      cap->SetRadius(0.5f);
      cap->SetHeight(2);
      auto* rb = go->AddComponent<Rigidbody>();
      rb->SetAngularDrag(0);
      bodies.push_back(rb);
    }
  }
  void Reset() {
    for (size_t k = 0; k < bodies.size(); ++k) {
      bodies[k]->transform()->SetPositionAndRotation({start[k].x(), start[k].y(), start[k].z()}, Quaternion::identity());
      bodies[k]->SetVelocity(Vector3::zero());
      bodies[k]->SetAngularVelocity(Vector3::zero());
      bodies[k]->WakeUp();
    }
  }
  void Step() { engine->System<PhysicsSystem>().OnFixedStep(kDt); }
  int Awake() { return engine->System<PhysicsSystem>().stats().activeBodies; }
};

// ---------------------------------------------------------------- Bullet directly

struct BulletScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<float> heights;
  std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
  std::unique_ptr<btRigidBody> terrain;
  btCapsuleShape capsule{0.5f, 1.0f};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btVector3> start;

  explicit BulletScene(int capsules) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    heights = TerrainHeights();
    float mn = 1e30f, mx = -1e30f;
    for (float& h : heights) {
      h *= kHeight;
      mn = std::fmin(mn, h);
      mx = std::fmax(mx, h);
    }
    terrainShape = std::make_unique<btHeightfieldTerrainShape>(kGrid, kGrid, heights.data(), mn, mx, 1, true);
    terrainShape->setLocalScaling(btVector3(kSize / (kGrid - 1), 1, kSize / (kGrid - 1)));
    terrainShape->buildAccelerator();
    btRigidBody::btRigidBodyConstructionInfo ti(0, nullptr, terrainShape.get());
    terrain = std::make_unique<btRigidBody>(ti);
    terrain->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kSize / 2, (mn + mx) / 2, kSize / 2)));
    world.addRigidBody(terrain.get());
    start = StartPositions(capsules);
    btVector3 inertia;
    capsule.calculateLocalInertia(1, inertia);
    for (int k = 0; k < capsules; ++k) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &capsule, inertia);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), start[static_cast<size_t>(k)]);
      auto b = std::make_unique<btRigidBody>(info);
      b->setSleepingThresholds(0.05f, 0.05f);
      world.addRigidBody(b.get());
      bodies.push_back(std::move(b));
    }
  }
  ~BulletScene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(terrain.get());
  }
  void Reset() {
    for (size_t k = 0; k < bodies.size(); ++k) {
      btTransform t(btQuaternion::getIdentity(), start[k]);
      bodies[k]->setCenterOfMassTransform(t);
      bodies[k]->setInterpolationWorldTransform(t);
      bodies[k]->setLinearVelocity(btVector3(0, 0, 0));
      bodies[k]->setAngularVelocity(btVector3(0, 0, 0));
      bodies[k]->activate(true);
    }
  }
  void Step() { world.stepSimulation(kDt, 0, kDt); }
  int Awake() {
    int n = 0;
    for (auto& b : bodies) n += b->isActive();
    return n;
  }
};

template <class Scene>
void StepCapsules(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n);
  int step = 0;
  for (auto _ : state) {
    if (step % kEpisode == 0) {
      state.PauseTiming();
      scene.Reset();
      // Land them first: the timed steps are the rolling ones.
      for (int i = 0; i < 20; ++i) scene.Step();
      state.ResumeTiming();
    }
    scene.Step();
    ++step;
  }
  // Step time per capsule (printed in time units), and how many were still rolling.
  state.counters["per_capsule"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["awake"] = scene.Awake();
}

void BM_EngineCapsulesOnTerrain(benchmark::State& state) { StepCapsules<EngineScene>(state); }
void BM_BulletCapsulesOnTerrain(benchmark::State& state) { StepCapsules<BulletScene>(state); }
// Size by size, the engine next to Bullet alone, so both see the machine alike.
const bool kCapsulesRegistered = [] {
  for (int n : {100, 200, 1000}) {
    benchmark::RegisterBenchmark("BM_EngineCapsulesOnTerrain", BM_EngineCapsulesOnTerrain)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BulletCapsulesOnTerrain", BM_BulletCapsulesOnTerrain)->Arg(n)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// ---------------------------------------------------------------- rays

// The engine's rays here use the default mask and trigger setting (every layer but
// "Ignore Raycast", triggers seen). The raw half's plain callback already does what a
// raw user needs for that answer: its group and mask test is where a raw user keeps
// layers, and no trigger is to be skipped.
constexpr int kRays = 10000;

std::vector<btVector3> RayPoints() {
  RandomGenerator rng(7);
  std::vector<btVector3> out;
  for (int i = 0; i < kRays; ++i) out.emplace_back(rng.Range(1.0f, kSize - 1), 0, rng.Range(1.0f, kSize - 1));
  return out;
}

void BM_EngineRaysOnTerrain(benchmark::State& state) {
  EngineScene scene(0);
  scene.Step();
  auto points = RayPoints();
  int hits = 0;
  for (auto _ : state) {
    for (const btVector3& p : points) {
      RaycastHit hit;
      hits += Physics::Raycast({p.x(), 100, p.z()}, Vector3::down(), hit, 200);
    }
  }
  if (hits == 0) state.SkipWithError("no ray hit the terrain");
  state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_BulletRaysOnTerrain(benchmark::State& state) {
  BulletScene scene(0);
  scene.Step();
  auto points = RayPoints();
  int hits = 0;
  for (auto _ : state) {
    for (const btVector3& p : points) {
      btVector3 from(p.x(), 100, p.z()), to(p.x(), -100, p.z());
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      scene.world.rayTest(from, to, cb);
      hits += cb.hasHit();
    }
  }
  if (hits == 0) state.SkipWithError("no ray hit the terrain");
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_EngineRaysOnTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletRaysOnTerrain)->Unit(benchmark::kMillisecond);

// The two above batch by batch in one loop; its `ratio` is the figure to read on a busy
// machine.
void BM_RaysSideBySide(benchmark::State& state) {
  EngineScene engine(0);
  engine.Step();
  BulletScene bullet(0);
  bullet.Step();
  const auto points = RayPoints();
  int engineHits = 0, bulletHits = 0;
  physicsbench::SideBySide(
      state,
      [&] {
        for (const btVector3& p : points) {
          RaycastHit hit;
          engineHits += Physics::Raycast({p.x(), 100, p.z()}, Vector3::down(), hit, 200);
        }
      },
      [&] {
        for (const btVector3& p : points) {
          btVector3 from(p.x(), 100, p.z()), to(p.x(), -100, p.z());
          btCollisionWorld::ClosestRayResultCallback cb(from, to);
          bullet.world.rayTest(from, to, cb);
          bulletHits += cb.hasHit();
        }
      },
      [](long) {});
  if (engineHits == 0 || engineHits != bulletHits) state.SkipWithError("the halves did not hit the terrain alike");
}
BENCHMARK(BM_RaysSideBySide)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- rays in an island scene

// The terrain rays above all hit, and only the terrain. The game's rays are a mix: a
// creature's ground probe (down, triggers ignored) that may find a rock or water with
// nothing under it, and a camera or touch ray (slanted, triggers seen) that may meet a
// tree, a creature's touch zone or the sky. This scene has rocks, tree crowns and touch
// zones (triggers on their own layer) on the island, and water around it; the rays
// start over the water too.
//
// The raw half does what a raw user needs for the same answers: layers as collision
// filter groups (the callback's default group test is the layer mask), triggers as
// objects without contact response skipped in needsCollision when the ray ignores them.
constexpr int kTouchLayer = 8;

struct Prop {
  enum Kind { Rock, Crown, Touch } kind;
  btVector3 at;
};

float IslandHeight(const std::vector<float>& h, float x, float z) {
  const int i = std::clamp(static_cast<int>(x), 0, kGrid - 1), j = std::clamp(static_cast<int>(z), 0, kGrid - 1);
  return h[static_cast<size_t>(j * kGrid + i)] * kHeight;
}

std::vector<Prop> IslandProps() {
  const std::vector<float> h = TerrainHeights();
  RandomGenerator rng(5);
  std::vector<Prop> out;
  auto scatter = [&](Prop::Kind kind, int n, float lift) {
    for (int k = 0; k < n; ++k) {
      const float x = rng.Range(4.0f, kSize - 4), z = rng.Range(4.0f, kSize - 4);
      out.push_back({kind, btVector3(x, IslandHeight(h, x, z) + lift, z)});
    }
  };
  scatter(Prop::Rock, 150, 0.5f);
  scatter(Prop::Crown, 100, 3);
  scatter(Prop::Touch, 20, 1.5f);
  return out;
}

struct IslandRay {
  btVector3 from, dir;  // dir has unit length
  float length;
  bool seesTriggers;
};

std::vector<IslandRay> IslandRays() {
  const std::vector<float> h = TerrainHeights();
  RandomGenerator rng(11);
  std::vector<IslandRay> out;
  for (int i = 0; i < kRays; ++i) {
    if (i % 5 < 3) {
      // Ground probes over the island and the water around it.
      out.push_back({btVector3(rng.Range(-64.0f, kSize + 64), 100, rng.Range(-64.0f, kSize + 64)), btVector3(0, -1, 0),
                     200, false});
    } else {
      // Camera rays from a few metres above the ground, most of them looking down a little.
      const float x = rng.Range(8.0f, kSize - 8), z = rng.Range(8.0f, kSize - 8);
      btVector3 d(rng.Range(-1.0f, 1.0f), rng.Range(-0.8f, 0.3f), rng.Range(-1.0f, 1.0f));
      out.push_back({btVector3(x, IslandHeight(h, x, z) + 6, z), d.normalized(), 60, true});
    }
  }
  return out;
}

struct EngineIsland {
  EngineScene scene{0};
  explicit EngineIsland(const std::vector<Prop>& props) {
    for (const Prop& p : props) {
      GameObject* go = GameObject::Create(p.kind == Prop::Rock ? "Rock" : p.kind == Prop::Crown ? "Crown" : "Touch");
      go->transform()->SetPosition({p.at.x(), p.at.y(), p.at.z()});
      if (p.kind == Prop::Rock) {
        go->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
      } else {
        auto* s = go->AddComponent<SphereCollider>();
        s->SetRadius(p.kind == Prop::Crown ? 1.2f : 1.5f);
        if (p.kind == Prop::Touch) {
          s->SetIsTrigger(true);
          go->SetLayer(kTouchLayer);
        }
      }
    }
    scene.Step();
  }
  bool Cast(const IslandRay& r, RaycastHit& hit) {
    return Physics::Raycast({r.from.x(), r.from.y(), r.from.z()}, {r.dir.x(), r.dir.y(), r.dir.z()}, hit, r.length,
                            Physics::DefaultRaycastLayers,
                            r.seesTriggers ? QueryTriggerInteraction::UseGlobal : QueryTriggerInteraction::Ignore);
  }
};

struct BulletIsland {
  BulletScene scene{0};
  btBoxShape rock{btVector3(1, 0.5f, 1)};
  btSphereShape crown{1.2f}, touch{1.5f};
  std::vector<std::unique_ptr<btCollisionObject>> props;

  explicit BulletIsland(const std::vector<Prop>& list) {
    // The terrain on layer 0 like every prop but the touch zones.
    scene.world.removeRigidBody(scene.terrain.get());
    scene.world.addRigidBody(scene.terrain.get(), 1, -1);
    for (const Prop& p : list) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(p.kind == Prop::Rock ? static_cast<btCollisionShape*>(&rock)
                                                : p.kind == Prop::Crown ? static_cast<btCollisionShape*>(&crown) : &touch);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p.at));
      if (p.kind == Prop::Touch) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      scene.world.addCollisionObject(o.get(), p.kind == Prop::Touch ? 1 << kTouchLayer : 1, -1);
      props.push_back(std::move(o));
    }
    scene.Step();
  }
  ~BulletIsland() {
    for (auto& o : props) scene.world.removeCollisionObject(o.get());
  }

  struct Closest final : btCollisionWorld::ClosestRayResultCallback {
    bool seesTriggers;
    Closest(const btVector3& a, const btVector3& b, bool t) : ClosestRayResultCallback(a, b), seesTriggers(t) {
      m_collisionFilterGroup = -1;
      m_collisionFilterMask = Physics::DefaultRaycastLayers;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
      return seesTriggers || !(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getCollisionFlags() &
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
  };
  // The object hit (null on a miss) and the distance to it.
  const btCollisionObject* Cast(const IslandRay& r, float& distance) {
    const btVector3 to = r.from + r.dir * r.length;
    Closest cb(r.from, to, r.seesTriggers);
    scene.world.rayTest(r.from, to, cb);
    distance = cb.m_closestHitFraction * r.length;
    return cb.m_collisionObject;
  }
};

void BM_IslandRaysSideBySide(benchmark::State& state) {
  const auto props = IslandProps();
  EngineIsland engine(props);
  BulletIsland bullet(props);
  const auto rays = IslandRays();
  // Both halves must agree ray by ray before anything is timed.
  int hits = 0;
  for (const IslandRay& r : rays) {
    RaycastHit hit;
    float distance = 0;
    const bool a = engine.Cast(r, hit), b = bullet.Cast(r, distance) != nullptr;
    if (a != b || (a && std::fabs(hit.distance - distance) > 1e-3f)) {
      state.SkipWithError("the halves did not hit the island alike");
      return;
    }
    hits += a;
  }
  int engineHits = 0, bulletHits = 0;
  float sink = 0;
  physicsbench::SideBySide(
      state,
      [&] {
        for (const IslandRay& r : rays) {
          RaycastHit hit;
          engineHits += engine.Cast(r, hit);
        }
      },
      [&] {
        for (const IslandRay& r : rays) {
          float distance;
          bulletHits += bullet.Cast(r, distance) != nullptr;
          sink += distance;
        }
      },
      [](long) {});
  benchmark::DoNotOptimize(sink);
  if (engineHits != bulletHits) state.SkipWithError("the halves did not hit the island alike");
  state.counters["hit_share"] = static_cast<double>(hits) / kRays;
}
BENCHMARK(BM_IslandRaysSideBySide)->Unit(benchmark::kMillisecond);

}  // namespace
