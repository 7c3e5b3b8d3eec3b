// The fill on the book's own pictures at 2048 pixels square (four times the game's size
// in each direction, the same vector art), against OpenCV's cv::floodFill on the same
// picture and region, run back to back. Two regions per picture: its largest (the sky or
// the sea, the slowest tap a player can make on it) and a typical one (the region of
// median size among the picture's regions). Then a whole tap on that typical region,
// with the frame that uploads the changed part of the picture.
//
//   ./build/release/bench/colouring/colouring_bench --benchmark_filter=Picture --benchmark_repetitions=5
#include <algorithm>
#include <string>
#include <vector>

#include "bench/colouring/FillRivals.h"
#include "content/minigames_colouring/ColouringPictures.h"

namespace {

using namespace fillbench;

constexpr int kSize = 2048;
constexpr int kPictures = 24;

struct Region {
  int x = 0, y = 0, pixels = 0;
};

struct Picture {
  std::string name;
  std::vector<Color32> pixels;
  Region largest, typical;
};

// Every picture with a seed in its largest and its median region, found by filling each
// white region of a scratch copy once.
const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = [] {
    auto e = engine::MakeHeadlessEngine();
    std::vector<Picture> out;
    for (const auto& album : colouring::MakeAlbums(kSize))
      for (const auto& art : album.pictures) {
        Picture p{art.name, art.texture->pixels(), {}, {}};
        std::vector<Color32> scratch = p.pixels;
        std::vector<Region> regions;
        for (int i = 0; i < kSize * kSize; ++i) {
          if (scratch[static_cast<size_t>(i)] != kWhite) continue;
          const int x = i % kSize, y = i / kSize;
          regions.push_back({x, y, FloodFill::FillPixels(scratch, kSize, kSize, x, y, Color32{1, 2, 3, 255}, kWhite)});
        }
        if (!regions.empty()) {
          std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.pixels < b.pixels; });
          p.largest = regions.back();
          p.typical = regions[regions.size() / 2];
        }
        out.push_back(std::move(p));
      }
    return out;
  }();
  return pictures;
}

const Picture& PictureAt(benchmark::State& state) {
  const auto& all = Pictures();
  const size_t i = static_cast<size_t>(state.range(0));
  if (i >= all.size()) state.SkipWithError("the book has fewer pictures");
  return all[std::min(i, all.size() - 1)];
}

void BM_PictureFill(benchmark::State& state, Filler filler, bool largest) {
  const Picture& p = PictureAt(state);
  state.SetLabel(p.name);
  std::vector<Color32> px = p.pixels;
  const Region& r = largest ? p.largest : p.typical;
  FillLoop(state, filler, px.data(), kSize, kSize, r.x, r.y);
}

void BM_PictureTap(benchmark::State& state) {
  const Picture& p = PictureAt(state);
  state.SetLabel(p.name);
  TapScene s(p.pixels, kSize);
  TapLoop(state, s, p.typical.x, p.typical.y);
}

// Picture by picture, so ours and OpenCV's fill of one region run next to each other.
const bool kRegistered = [] {
  for (int i = 0; i < kPictures; ++i) {
    for (bool largest : {true, false})
      for (Filler f : {Filler::Game, Filler::OpenCv}) {
        const std::string name =
            std::string("BM_PictureFill/") + (largest ? "largest/" : "typical/") + FillerName(f);
        benchmark::RegisterBenchmark(name.c_str(), BM_PictureFill, f, largest)->Arg(i)->Unit(benchmark::kMicrosecond);
      }
    benchmark::RegisterBenchmark("BM_PictureTap/typical", BM_PictureTap)->Arg(i)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
