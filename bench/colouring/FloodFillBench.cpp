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
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#ifdef DINO_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/RenderSystem.h"
#include "minigames/colouring/PaintModel.h"

namespace {

using engine::Color32;

const Color32 kWhite{255, 255, 255, 255};
const Color32 kBlack{0, 0, 0, 255};
const Color32 kRed{230, 57, 70, 255};

// A comb of outline teeth, so the fill meets many runs per row.
std::vector<Color32> Comb(int n) {
  std::vector<Color32> px(static_cast<size_t>(n) * static_cast<size_t>(n), kWhite);
  for (int y = n / 8; y < n; ++y)
    for (int x = 4; x < n; x += 16) px[static_cast<size_t>(x + n * y)] = kBlack;
  return px;
}

// The yardstick: the textbook span fill, one queued seed per run met in the rows above
// and below, each seed scanning left again before it paints.
int PlainSpanFill(std::vector<Color32>& px, int width, int height, int sx, int sy, Color32 newColor, Color32 oldColor) {
  if (newColor == oldColor || sx < 0 || sy < 0 || sx >= width || sy >= height) return 0;
  auto at = [&](int x, int y) -> Color32& { return px[static_cast<size_t>(x + width * y)]; };
  std::vector<std::pair<int, int>> queue;
  queue.emplace_back(sx, sy);
  int painted = 0;
  while (!queue.empty()) {
    auto [qx, qy] = queue.back();
    queue.pop_back();
    int x = qx;
    while (x >= 0 && at(x, qy) == oldColor) --x;
    ++x;
    bool spanBelow = false, spanAbove = false;
    while (x < width && at(x, qy) == oldColor) {
      at(x, qy) = newColor;
      ++painted;
      if (qy > 0) {
        bool old = at(x, qy - 1) == oldColor;
        if (old && !spanBelow) queue.emplace_back(x, qy - 1);
        spanBelow = old;
      }
      if (qy < height - 1) {
        bool old = at(x, qy + 1) == oldColor;
        if (old && !spanAbove) queue.emplace_back(x, qy + 1);
        spanAbove = old;
      }
      ++x;
    }
  }
  return painted;
}

enum class Filler { Game, Plain, OpenCv };

// Fills the comb from its corner, white to red and back, so every iteration does the
// same work on the same picture.
void BM_Fill(benchmark::State& state, Filler filler) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Color32> px = Comb(n);
  bool red = false;
  int painted = 0;
#ifdef DINO_BENCH_OPENCV
  static_assert(sizeof(Color32) == sizeof(int32_t));
  // One 32-bit channel per pixel: exact matching of whole colours, as the book compares.
  cv::Mat image(n, n, CV_32SC1, px.data());
  auto asInt = [](Color32 c) {
    int32_t v;
    std::memcpy(&v, &c, sizeof v);
    return cv::Scalar(static_cast<double>(v));
  };
#else
  if (filler == Filler::OpenCv) {
    state.SkipWithError("built without OpenCV (scripts/setup.sh installs it)");
    return;
  }
#endif
  for (auto _ : state) {
    Color32 from = red ? kRed : kWhite;
    Color32 to = red ? kWhite : kRed;
    switch (filler) {
      case Filler::Game: painted = FloodFill::FillPixels(px.data(), n, n, 0, 0, to, from); break;
      case Filler::Plain: painted = PlainSpanFill(px, n, n, 0, 0, to, from); break;
      case Filler::OpenCv:
#ifdef DINO_BENCH_OPENCV
        painted = cv::floodFill(image, cv::Point(0, 0), asInt(to), nullptr, cv::Scalar(), cv::Scalar(), 4);
#endif
        break;
    }
    benchmark::DoNotOptimize(painted);
    benchmark::ClobberMemory();
    red = !red;
  }
  state.counters["painted"] = painted;
  state.counters["Mpixels/s"] = benchmark::Counter(static_cast<double>(painted) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void FillArgs(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); }

// Registered size by size, so the three fills of one size run next to each other.
const bool kFillsRegistered = [] {
  for (int n : {256, 512, 1024, 2048}) {
    FillArgs(benchmark::RegisterBenchmark("BM_Fill/game", BM_Fill, Filler::Game)->Arg(n));
    FillArgs(benchmark::RegisterBenchmark("BM_Fill/plain_span", BM_Fill, Filler::Plain)->Arg(n));
    FillArgs(benchmark::RegisterBenchmark("BM_Fill/opencv", BM_Fill, Filler::OpenCv)->Arg(n));
  }
  return true;
}();

// ---------------------------------------------------------------- a whole tap

constexpr int kPicture = 2048;

// Draws the picture as one small quad, so each frame takes the texture to the GPU but
// spends next to nothing rasterising.
struct PictureOnScreen : engine::OverlayProducer {
  engine::TexturePtr texture;
  void FillOverlay(engine::OverlayDrawList& list, int, int) override {
    engine::OverlayQuad q;
    q.rect = engine::Rect{0, 0, 16, 16};
    q.texture = texture;
    list.Add(q);
  }
};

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

struct TapScene {
  std::unique_ptr<engine::Engine> eng;
  engine::RenderSystem* rs = nullptr;
  PictureOnScreen picture;
  FloodFill* fill = nullptr;

  TapScene() {
    eng = engine::MakeHeadlessEngine(engine::HeadlessSettings{1.0 / 60.0, 16, 16});
    eng->log().SetEchoToStderr(false);
    rs = &eng->System<engine::RenderSystem>();
    if (!rs->EnableOffscreen(16, 16)) return;
    picture.texture = std::make_shared<engine::Texture2D>(kPicture, kPicture);
    picture.texture->filterMode = engine::FilterMode::Point;
    picture.texture->SetPixels(CombWithBox(kPicture));
    picture.texture->Apply();
    rs->AddOverlayProducer(&picture);
    fill = engine::GameObject::Create("Fill")->AddComponent<FloodFill>();
    eng->Step();  // the first upload of the whole picture
    fill->WhitePixels(picture.texture);  // counted once when a picture opens
  }
  ~TapScene() {
    if (rs) rs->RemoveOverlayProducer(&picture);
  }
  bool ok() const { return rs->hasContext() && fill; }
  // The frame after the tap runs the fill and draws the picture; reading one pixel
  // back waits for the GPU to have taken the upload.
  void Frame() {
    eng->Step();
    benchmark::DoNotOptimize(rs->ReadPixels());
  }
};

// A tap on a region: the tap's frame and the next, where the fill runs and the changed
// part goes up. `x`, `y` pick the region.
void Tap(benchmark::State& state, int x, int y) {
  TapScene s;
  if (!s.ok()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  bool red = false;
  const int before = s.fill->WhitePixels(s.picture.texture);
  int painted = 0;
  for (auto _ : state) {
    Color32 from = red ? kRed : kWhite;
    Color32 to = red ? kWhite : kRed;
    s.fill->Fill2(s.picture.texture, {x + 0.5f, y + 0.5f}, to, from, false, false);
    s.Frame();
    s.Frame();
    // The white count is kept by the fill: reading it is a lookup, not a pass.
    painted = std::max(painted, std::abs(before - s.fill->WhitePixels(s.picture.texture)));
    red = !red;
  }
  state.counters["painted"] = painted;
}

void BM_Tap2048_Box(benchmark::State& state) { Tap(state, kPicture / 2, kPicture / 2); }
void BM_Tap2048_WholeComb(benchmark::State& state) { Tap(state, 0, 0); }

// The yardsticks: the same two frames with nothing tapped, and with the whole picture
// marked changed (the upload every tap made before).
void BM_TwoFramesIdle(benchmark::State& state) {
  TapScene s;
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
  TapScene s;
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
