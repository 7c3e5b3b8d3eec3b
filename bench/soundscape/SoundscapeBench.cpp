// What the music and the ambience cost. Start-up: making the streams (the scene builds
// them while it loads; the goal is to add nothing measurable to the time to the talking
// scene, under 0.1 ms). Playing: the "realtime" counter is seconds of sound made per
// second of work at 48 kHz stereo in mixer blocks; the goal is 50x for each (2 % of a
// desktop core), so the per-frame synthesis never shows in a frame's time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/soundscape/AmbienceStream.h"
#include "content/soundscape/MusicStream.h"

namespace {

using namespace soundscape;

void BM_MakeStreams(benchmark::State& state) {
  for (auto _ : state) {
    MusicStream music(MusicStyle::Meadow, 7);
    AmbienceStream ambience(7);
    benchmark::DoNotOptimize(&music);
    benchmark::DoNotOptimize(&ambience);
  }
}
BENCHMARK(BM_MakeStreams);

template <class Make>
void Play(benchmark::State& state, Make make) {
  auto stream = make();
  std::vector<float> block(512 * 2);
  // Past the quiet opening, into full sections.
  for (int i = 0; i < 48000 * 30 / 512; ++i) stream->Read(block.data(), 512, 48000, 2);
  int64_t frames = 0;
  for (auto _ : state) {
    stream->Read(block.data(), 512, 48000, 2);
    benchmark::DoNotOptimize(block.data());
    frames += 512;
  }
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(frames) / 48000.0, benchmark::Counter::kIsRate);
}

void BM_Music(benchmark::State& state) {
  Play(state, [] { return std::make_unique<MusicStream>(MusicStyle::Meadow, 7); });
}
BENCHMARK(BM_Music);

// Every layer at once (a stormy night by the pond): the most the ambience ever does.
void BM_AmbienceAllLayers(benchmark::State& state) {
  Play(state, [] {
    auto s = std::make_unique<AmbienceStream>(7);
    for (int l = 0; l < static_cast<int>(AmbienceLayer::Count); ++l) s->SetLevel(static_cast<AmbienceLayer>(l), 1);
    return s;
  });
}
BENCHMARK(BM_AmbienceAllLayers);

}  // namespace

BENCHMARK_MAIN();
