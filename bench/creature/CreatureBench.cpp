// The creature record at island scale. The island aims at 1,000 computer-driven
// dinosaurs in one 16.7 ms frame on one core, so the whole of one creature (AI, body,
// animator, IK, ground) has about 16 us, and the record's own frame step with the
// ground probe is meant to take under 3 us of that, flat in the number of creatures.
//
//   cmake --preset release && cmake --build --preset release --target creature_bench
//   ./build/release/bench/creature/creature_bench
#include <benchmark/benchmark.h>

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

struct Island {
  std::unique_ptr<Engine> eng;
  manager* mgr = nullptr;
  Terrain* terrain = nullptr;
  Vector3 middle;
  Island() {
    eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 1280, 720});
    Random::InitState(5);
    island::EnsureLayer(*eng, "Land");
    island::EnsureLayer(*eng, "Tree");
    eng->BeginConstruction();
    island::IslandObjects isle = island::BuildIsland(island::IslandSettings{});
    terrain = isle.terrain;
    middle = isle.playerStart->transform()->position();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition(middle + Vector3{0, 40, -60});
    cam->transform()->LookAt(middle);
    cam->AddComponent<Camera>();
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
    float r = 8 + 120 * std::sqrt(static_cast<float>(i) / static_cast<float>(n));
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
void BM_IslandFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Island isle;
  const auto& species = creature_content::IslandSpecies();
  for (int i = 0; i < n; ++i) {
    content::DinoSpecies sp = species[static_cast<size_t>(i) % species.size()];
    GameObject* go = Instantiate(creature_content::WildDinosaur(sp, "Dino" + std::to_string(i)), isle.Spot(i, n),
                                 Quaternion::Euler(0, static_cast<float>(i * 47 % 360), 0));
    isle.mgr->Add(go);
  }
  isle.eng->RunFrames(60 * 60);
  for (auto _ : state) isle.eng->Step();
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_creature"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IslandFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
