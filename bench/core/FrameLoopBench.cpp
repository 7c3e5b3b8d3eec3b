// The engine's own cost per Update call: 10,000 objects with a trivial Update. The goal
// is under 50 ns a call (0.5 ms a frame for the whole set).
#include <benchmark/benchmark.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

struct Ticker : engine::Behaviour {
  int ticks = 0;
  void Update() override { benchmark::DoNotOptimize(++ticks); }
};

void FrameWithUpdates(benchmark::State& state) {
  auto eng = engine::MakeHeadlessEngine();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine::GameObject::Create("ticker")->AddComponent<Ticker>();
  eng->Step();  // Starts run once, outside the measurement
  for (auto _ : state) eng->Step();
  state.counters["ns_per_update"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameWithUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

void EmptyFrame(benchmark::State& state) {
  auto eng = engine::MakeHeadlessEngine();
  for (auto _ : state) eng->Step();
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
