// The span fill on the book's own pictures at 2048 pixels square (four times the game's
// size in each direction): a tap on the largest region of each album's pictures, the
// sky or the sea, which is the slowest tap a player can make on them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "content/minigames_colouring/ColouringPictures.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "minigames/colouring/PaintModel.h"

using namespace engine;

namespace {

struct Picture {
  std::string name;
  std::vector<Color32> pixels;
  int seedX = 0, seedY = 0;
};

constexpr int kSize = 2048;
const Color32 kWhite{255, 255, 255, 255};

// Every picture with the seed of its largest white region.
const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = [] {
    auto e = MakeHeadlessEngine();
    std::vector<Picture> out;
    for (const auto& album : colouring::MakeAlbums(kSize))
      for (const auto& art : album.pictures) {
        Picture p{art.name, art.texture->pixels()};
        std::vector<Color32> scratch = p.pixels;
        int best = 0;
        for (int i = 0; i < kSize * kSize; ++i) {
          if (scratch[static_cast<size_t>(i)] != kWhite) continue;
          const int n = FloodFill::FillPixels(scratch, kSize, kSize, i % kSize, i / kSize, Color32{1, 2, 3, 255}, kWhite);
          if (n > best) best = n, p.seedX = i % kSize, p.seedY = i / kSize;
        }
        out.push_back(std::move(p));
      }
    return out;
  }();
  return pictures;
}

void BM_LargestRegionOfEachPicture(benchmark::State& state) {
  const Picture& p = Pictures()[static_cast<size_t>(state.range(0))];
  state.SetLabel(p.name);
  std::vector<Color32> px = p.pixels;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(p.pixels.begin(), p.pixels.end(), px.begin());
    state.ResumeTiming();
    benchmark::DoNotOptimize(FloodFill::FillPixels(px, kSize, kSize, p.seedX, p.seedY, Color32{230, 57, 70, 255}, kWhite));
  }
}
BENCHMARK(BM_LargestRegionOfEachPicture)->DenseRange(0, 23)->Unit(benchmark::kMillisecond);

}  // namespace
