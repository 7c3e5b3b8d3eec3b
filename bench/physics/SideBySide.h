#pragma once
// The engine's half and the raw library's half of a ratio goal in one loop: each
// iteration runs one round of each, the order swapping every time, timed apart on this
// thread's CPU clock. Whatever else the machine does meanwhile falls on both halves
// alike, so `ratio` (engine over raw) holds even while the absolute times drift with
// the load; the separate benchmarks beside it give the absolute times.
#include <benchmark/benchmark.h>

#include <ctime>

namespace physicsbench {

inline double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// `engineRound()` and `rawRound()` each do one measured round; `between(i)` runs before
// iteration i, outside both halves' times (a reset, say).
template <class EngineRound, class RawRound, class Between>
void SideBySide(benchmark::State& state, EngineRound engineRound, RawRound rawRound, Between between) {
  double engine = 0, raw = 0;
  long i = 0;
  auto timed = [](auto& round) {
    const double t0 = ThreadSeconds();
    round();
    return ThreadSeconds() - t0;
  };
  for (auto _ : state) {
    between(i);
    if (i % 2 == 0) {
      engine += timed(engineRound);
      raw += timed(rawRound);
    } else {
      raw += timed(rawRound);
      engine += timed(engineRound);
    }
    ++i;
  }
  state.counters["engine_us"] = benchmark::Counter(engine * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["raw_us"] = benchmark::Counter(raw * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = raw > 0 ? engine / raw : 0;
}

}  // namespace physicsbench
