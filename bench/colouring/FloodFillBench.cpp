// The cost of one fill on the book's pictures: the span fill over a 256 and a 1024 pixel
// square picture of one large region with outlines, and the whole-picture copy, count
// and write-back a tap makes. The goal is one fill well inside a 16 ms frame at 1024.
#include <benchmark/benchmark.h>

#include <vector>

#include "minigames/colouring/PaintModel.h"

namespace {

using engine::Color32;

const Color32 kWhite{255, 255, 255, 255};
const Color32 kBlack{0, 0, 0, 255};

// A comb of outline teeth, so the fill meets many runs per row.
std::vector<Color32> Comb(int n) {
  std::vector<Color32> px(static_cast<size_t>(n * n), kWhite);
  for (int y = n / 8; y < n; ++y)
    for (int x = 4; x < n; x += 16) px[static_cast<size_t>(x + n * y)] = kBlack;
  return px;
}

void BM_SpanFill(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  const std::vector<Color32> base = Comb(n);
  bool red = false;
  std::vector<Color32> px = base;
  for (auto _ : state) {
    Color32 from = red ? Color32{230, 57, 70, 255} : kWhite;
    Color32 to = red ? kWhite : Color32{230, 57, 70, 255};
    benchmark::DoNotOptimize(FloodFill::FillPixels(px, n, n, 0, 0, to, from));
    red = !red;
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_SpanFill)->Arg(256)->Arg(1024);

// What a tap costs around the fill: copy the pixels out, count white, write them back.
void BM_TapRoundTrip(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  engine::Texture2D tex(n, n);
  tex.SetPixels(Comb(n));
  bool red = false;
  for (auto _ : state) {
    std::vector<Color32> px = tex.pixels();
    Color32 from = red ? Color32{230, 57, 70, 255} : kWhite;
    Color32 to = red ? kWhite : Color32{230, 57, 70, 255};
    FloodFill::FillPixels(px, n, n, 0, 0, to, from);
    int whites = 0;
    for (const Color32& c : px) whites += c == kWhite;
    benchmark::DoNotOptimize(whites);
    tex.SetPixels(std::move(px));
    tex.Apply();
    red = !red;
  }
}
BENCHMARK(BM_TapRoundTrip)->Arg(256)->Arg(1024);

}  // namespace
