// The dinosaurs' bodies on the CPU and on the (software) GPU: the talking scene's
// whole frame at 1280 x 720 offscreen, and the per-frame skinning work of a herd.
#include <benchmark/benchmark.h>

#include "content/rigs/DinoRig.h"
#include "content/talking/OutDoorScene.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Permission.h"
#include "engine/render/Camera.h"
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

}  // namespace
