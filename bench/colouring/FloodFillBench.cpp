// The colouring book's fill, against two yardsticks built into this same program: a
// plain span fill (a seed per run, the row scanned again from each seed) and OpenCV's
// cv::floodFill with exact colour matching. All three fill the same comb picture, whose
// outline teeth give the fill many runs per row, from 256 to 2048 pixels square; each
// size runs the three back to back so they share the machine's state. The "painted"
// counter is the pixels one fill paints (the same for all three, or the fill is wrong).
//
// Then a whole tap on a 2048 square picture as the game does it: the fill routine one
// frame after the tap, the white count for the completion rule, and the frame that
// uploads the changed part of the picture to the GPU (offscreen, software GL). Its
// yardstick is a frame that uploads the whole picture, which is what every tap cost
// before only the changed rectangle went up.
//
//   ./build/release/bench/colouring/colouring_bench
//   ./build/release/bench/colouring/colouring_bench --benchmark_filter=Fill/ --benchmark_repetitions=5
#include "bench/colouring/FillRivals.h"

namespace {

using namespace fillbench;

// A comb of outline teeth, so the fill meets many runs per row.
std::vector<Color32> Comb(int n) {
  std::vector<Color32> px(static_cast<size_t>(n) * static_cast<size_t>(n), kWhite);
  for (int y = n / 8; y < n; ++y)
    for (int x = 4; x < n; x += 16) px[static_cast<size_t>(x + n * y)] = kBlack;
  return px;
}

// Fills the comb from its corner.
void BM_Fill(benchmark::State& state, Filler filler) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Color32> px = Comb(n);
  FillLoop(state, filler, px.data(), n, n, 0, 0);
}

// Registered size by size, so the three fills of one size run next to each other.
const bool kFillsRegistered = [] {
  for (int n : {256, 512, 1024, 2048})
    for (Filler f : {Filler::Game, Filler::Plain, Filler::OpenCv})
      benchmark::RegisterBenchmark((std::string("BM_Fill/") + FillerName(f)).c_str(), BM_Fill, f)
          ->Arg(n)
          ->Unit(benchmark::kMicrosecond);
  return true;
}();

// ---------------------------------------------------------------- a whole tap

constexpr int kPicture = 2048;

// The comb with a closed 256 pixel box in the middle: a typical region to colour.
std::vector<Color32> CombWithBox(int n) {
  std::vector<Color32> px = Comb(n);
  int x0 = n / 2 - 128, y0 = n / 2 - 128;
  for (int i = 0; i <= 257; ++i) {
    px[static_cast<size_t>(x0 - 1 + i + n * (y0 - 1))] = kBlack;
    px[static_cast<size_t>(x0 - 1 + i + n * (y0 + 256))] = kBlack;
    px[static_cast<size_t>(x0 - 1 + n * (y0 - 1 + i))] = kBlack;
    px[static_cast<size_t>(x0 + 256 + n * (y0 - 1 + i))] = kBlack;
  }
  for (int y = y0; y < y0 + 256; ++y)
    for (int x = x0; x < x0 + 256; ++x) px[static_cast<size_t>(x + n * y)] = kWhite;
  return px;
}

void BM_Tap2048_Box(benchmark::State& state) {
  TapScene s(CombWithBox(kPicture), kPicture);
  TapLoop(state, s, kPicture / 2, kPicture / 2);
}
void BM_Tap2048_WholeComb(benchmark::State& state) {
  TapScene s(CombWithBox(kPicture), kPicture);
  TapLoop(state, s, 0, 0);
}

// The yardsticks: the same two frames with nothing tapped, and with the whole picture
// marked changed (the upload every tap made before).
void BM_TwoFramesIdle(benchmark::State& state) {
  TapScene s(CombWithBox(kPicture), kPicture);
  if (!s.ok()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  for (auto _ : state) {
    s.Frame();
    s.Frame();
  }
}
void BM_TwoFramesWholeUpload(benchmark::State& state) {
  TapScene s(CombWithBox(kPicture), kPicture);
  if (!s.ok()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  for (auto _ : state) {
    s.picture.texture->Apply();
    s.Frame();
    s.Frame();
  }
}
BENCHMARK(BM_Tap2048_Box)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoFramesIdle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoFramesWholeUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tap2048_WholeComb)->Unit(benchmark::kMillisecond);

}  // namespace
