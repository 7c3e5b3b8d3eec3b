// The dinosaurs' bodies on the CPU and on the (software) GPU: the talking scene's
// whole frame at 1280 x 720 offscreen, and the per-frame skinning work of a herd.
#include <benchmark/benchmark.h>

#include <cmath>

#include "content/rigs/DinoRig.h"
#include "content/talking/OutDoorScene.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Permission.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {

// The talking scene as a player sees it, drawn offscreen every iteration: the meadow,
// the dinosaur, the menu. The software rasteriser makes this the figure a phone
// without a fast GPU would feel.
void BM_TalkingSceneFrame(benchmark::State& state) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 1280, 720});
  auto& rs = eng->System<RenderSystem>();
  if (!rs.EnableOffscreen(1280, 720)) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  eng->System<PermissionSystem>().Grant(Permission::Microphone);
  eng->System<outdoor::OutDoorConfig>().species =
      state.range(0) == 0 ? content::DinoSpecies::Tyrannosaurus : content::DinoSpecies::Raptor;
  outdoor::RegisterOutDoorScene(*eng);
  eng->scenes().LoadSceneImmediate(outdoor::kSceneName);
  eng->RunSeconds(3);
  for (auto _ : state) {
    eng->Step();
    // Wait for the frame, so the rasterising is inside the figure.
    benchmark::DoNotOptimize(rs.ReadPixels());
  }
  state.counters["triangles"] = rs.stats().triangles;
  state.counters["drawCalls"] = rs.stats().drawCalls;
}
BENCHMARK(BM_TalkingSceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// What skinning costs the CPU each frame for a herd: every skin's bone matrices (what
// goes up to the GPU) and its box (for culling), with every bone moved since the last
// frame, as a walking herd's are.
void BM_SkinHerdCpuSide(benchmark::State& state) {
  auto eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 640, 360});
  const int count = static_cast<int>(state.range(0));
  std::vector<SkinnedMeshRenderer*> skins;
  std::vector<Transform*> roots;
  for (int i = 0; i < count; ++i) {
    content::DinoBuildSettings s;
    s.name = "Dino" + std::to_string(i);
    s.position = {static_cast<float>(i % 10) * 12, 0, static_cast<float>(i / 10) * 12};
    GameObject* d = content::BuildDinosaur(content::kAllSpecies[i % 10], s);
    for (auto* r : d->GetComponentsInChildren<SkinnedMeshRenderer>())
      if (r->gameObject()->name() == "body_part") skins.push_back(r);
    roots.push_back(d->transform()->GetChild(0)->GetChild(0));
  }
  std::vector<Matrix4x4> matrices;
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    for (Transform* r : roots) r->SetLocalEulerAngles({0, std::sin(t) * 10, 0});
    for (SkinnedMeshRenderer* r : skins) {
      r->SkinMatrices(matrices);
      benchmark::DoNotOptimize(matrices.data());
      benchmark::DoNotOptimize(r->bounds());
    }
  }
  state.counters["skins"] = static_cast<double>(skins.size());
}
BENCHMARK(BM_SkinHerdCpuSide)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
