// The creature record at island scale. The island aims at 1,000 computer-driven
// dinosaurs in one 16.7 ms frame on one core, so the whole of one creature (AI, body,
// animator, IK, ground) has about 16 us, and the record's own frame step with the
// ground probe is meant to take under 3 us of that, flat in the number of creatures.
//
// BM_IslandFrame keeps the real island's density, so its cost a creature should not
// change with N; BM_IslandFrameCrowded packs every N onto the one island and is there
// to show what crowding costs.
//
//   cmake --preset release && cmake --build --preset release --target creature_bench
//   taskset -c 3 ./build/release/bench/creature/creature_bench --benchmark_filter=BM_IslandFrame \
//     --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "content/creature/CreatureContent.h"
#include "content/island/IslandBuilder.h"
#include "content/island/LandscapeKit.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"

namespace {

using namespace engine;

// The real island holds about 32 computer-driven dinosaurs on its 400 m square: the
// first herds (22), what the spawner tops up (up to 8) and the grazing protoceratops,
// with the player among them. `spread` keeps that density for any number: the island
// grows with the square root of N (its ground detail, trees and the disc the creatures
// stand on with it), and the camera looks down on all of it, so every creature is in
// view and runs its leg IK as on the real island near the player.
constexpr float kRealIslandCreatures = 32;

struct Island {
  std::unique_ptr<Engine> eng;
  manager* mgr = nullptr;
  Terrain* terrain = nullptr;
  Vector3 middle;
  float discRadius = 120;
  explicit Island(int spreadOver = 0) {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 1280, 720});
    Random::InitState(5);
    island::EnsureLayer(*eng, "Land");
    island::EnsureLayer(*eng, "Tree");
    eng->BeginConstruction();
    island::IslandSettings settings;
    if (spreadOver > 0) {
      float k = std::sqrt(static_cast<float>(spreadOver) / kRealIslandCreatures);
      settings.size *= k;
      settings.treeCount = static_cast<int>(settings.treeCount * k * k);
      // Heights about as fine as the real island's (1.6 m) up to 1,025 samples a side.
      settings.heightmapResolution = std::clamp(static_cast<int>(256 * k) + 1, 129, 1025);
      discRadius *= k;
    }
    island::IslandObjects isle = island::BuildIsland(settings, {-settings.size / 2, 0, -settings.size / 2});
    terrain = isle.terrain;
    middle = isle.playerStart->transform()->position();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<Camera>();
    if (spreadOver > 0) {
      float h = discRadius * 1.2f + 20;
      cam->transform()->SetPosition(middle + Vector3{0, h, 0});
      cam->transform()->LookAt(middle, Vector3::forward());
      camera->fieldOfView = 90;
      camera->farClipPlane = h + 200;
    } else {
      cam->transform()->SetPosition(middle + Vector3{0, 40, -60});
      cam->transform()->LookAt(middle);
    }
    mgr = cam->AddComponent<manager>();
    mgr->terrain = terrain;
    mgr->RealtimeGame = true;
    mgr->walkableLayer = LayerMask::GetMask({"Land"});
    mgr->treeLayer = LayerMask::GetMask({"Tree"});
    eng->EndConstruction();
    eng->Step();
  }
  // A point on the island's land, spread over a disc round the middle.
  Vector3 Spot(int i, int n) {
    float a = static_cast<float>(i) * 137.5f;
    float r = 8 + discRadius * std::sqrt(static_cast<float>(i) / static_cast<float>(n));
    Vector3 p = middle + Quaternion::Euler(0, a, 0) * Vector3{0, 0, r};
    p.y = terrain->SampleHeight(p) + terrain->GetPosition().y;
    return p;
  }
};

AnimatorControllerPtr BareController() {
  return AnimatorController::FromJson(R"({"parameters":[{"name":"Attack","type":"bool"},{"name":"Move","type":"int"},
    {"name":"Idle","type":"int"},{"name":"Turn","type":"float"}],"layers":[{"states":[{"name":"B|Idle"}]}]})");
}

// The record alone: its frame step and the ground probe, on creatures with nothing
// else to run (a bare animator, a kinematic body, one box renderer).
void BM_RecordFrameStepAndGround(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Island isle;
  auto controller = BareController();
  auto mesh = Mesh::CreateBox({1, 1, 2});
  std::vector<shared*> records;
  isle.eng->BeginConstruction();
  for (int i = 0; i < n; ++i) {
    GameObject* root = GameObject::Create("Dino" + std::to_string(i));
    root->SetTag("Creature");
    root->transform()->SetPosition(isle.Spot(i, n));
    GameObject* sp = GameObject::Create("B", root->transform());
    sp->SetTag(i % 3 ? "Herbivorous" : "Carnivorous");
    GameObject::Create("root", sp->transform())->transform()->SetLocalPosition({0, 1, 0});
    GameObject* body = GameObject::Create("body", sp->transform());
    body->AddComponent<MeshFilter>(mesh);
    body->AddComponent<SkinnedMeshRenderer>();
    root->AddComponent<Animator>()->SetController(controller);
    root->AddComponent<Rigidbody>()->SetIsKinematic(true);
    records.push_back(root->AddComponent<shared>());
    isle.mgr->Add(root);
  }
  isle.eng->EndConstruction();
  isle.eng->Step();
  for (auto _ : state) {
    for (shared* s : records) {
      s->Update();
      s->GetGroundAlt(true, 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  // Seconds per creature and frame.
  state.counters["per_creature"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecordFrameStepAndGround)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The whole island: computer-driven dinosaurs of seven species with their bodies,
// animators, stand-in controllers, leg IK, ground probes and AI, one engine frame an
// iteration (physics steps included), after a minute of life so plans are under way.
void IslandFrame(benchmark::State& state, Island& isle) {
  const int n = static_cast<int>(state.range(0));
  const auto& species = creature_content::IslandSpecies();
  for (int i = 0; i < n; ++i) {
    content::DinoSpecies sp = species[static_cast<size_t>(i) % species.size()];
    GameObject* go = Instantiate(creature_content::WildDinosaur(sp, "Dino" + std::to_string(i)), isle.Spot(i, n),
                                 Quaternion::Euler(0, static_cast<float>(i * 47 % 360), 0));
    isle.mgr->Add(go);
  }
  isle.eng->RunFrames(60 * 60);
  for (auto _ : state) isle.eng->Step();
  int visible = 0;
  for (const auto& r : isle.mgr->creaturesList)
    if (shared* s = RecordOf(r.get()); s && s->IsVisible) ++visible;
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_creature"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["visible"] = static_cast<double>(visible) / n;
}

// At the real island's density: what "flat in N" is about. The cost of a creature
// must not depend on how many others live elsewhere on the island.
void BM_IslandFrame(benchmark::State& state) {
  Island isle(static_cast<int>(state.range(0)));
  IslandFrame(state, isle);
}
BENCHMARK(BM_IslandFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(300);

// Crowded: every N on the one real island's disc, so a creature's neighbourhood holds
// N/32 times the real island's and the searches, contacts and herds legitimately grow.
void BM_IslandFrameCrowded(benchmark::State& state) {
  Island isle;
  IslandFrame(state, isle);
}
BENCHMARK(BM_IslandFrameCrowded)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
