// Goal: 10,000 running tweens cost under 1 ms a frame (moves, scales and paths mixed,
// each on its own object).
#include <benchmark/benchmark.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"

namespace {

using namespace engine;

void BM_TenThousandTweensPerFrame(benchmark::State& state) {
  auto eng = MakeHeadlessEngine();
  auto& tweens = eng->System<TweenSystem>();
  const int count = static_cast<int>(state.range(0));
  TweenSettings s;
  s.duration = 1e6f;  // never finish during the run
  TweenSettings path = s;
  path.orientToPath = true;
  path.lockRotation = kLockX | kLockZ;
  for (int i = 0; i < count; ++i) {
    GameObject* go = GameObject::Create("T");
    switch (i % 3) {
      case 0: tweens.MoveTo(go, {float(i), 1, 2}, s); break;
      case 1: tweens.ScaleTo(go, {2, 2, 2}, s); break;
      default: tweens.MovePath(go, {{0, 0, 0}, {5, 0, 5}, {10, 2, 0}, {15, 0, 5}}, path); break;
    }
  }
  eng->Step();
  for (auto _ : state) tweens.OnUpdate();
}
BENCHMARK(BM_TenThousandTweensPerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
