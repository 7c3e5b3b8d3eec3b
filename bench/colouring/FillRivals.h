#pragma once
// What the colouring book's fill benchmarks share: the yardstick fills (a plain span fill
// and OpenCV's cv::floodFill, on the same pixel memory as ours) and a whole tap as the
// game makes it, through the fill routine and the frame that uploads the changed part of
// the picture (offscreen, software GL). Only the benchmark program includes this.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

namespace fillbench {

using engine::Color32;

inline constexpr Color32 kWhite{255, 255, 255, 255};
inline constexpr Color32 kBlack{0, 0, 0, 255};
inline constexpr Color32 kRed{230, 57, 70, 255};

enum class Filler { Game, Plain, OpenCv };

inline const char* FillerName(Filler f) {
  switch (f) {
    case Filler::Game: return "game";
    case Filler::Plain: return "plain_span";
    case Filler::OpenCv: return "opencv";
  }
  return "?";
}

// The textbook span fill, one queued seed per run met in the rows above and below, each
// seed scanning left again before it paints.
inline int PlainSpanFill(Color32* px, int width, int height, int sx, int sy, Color32 newColor, Color32 oldColor) {
  if (newColor == oldColor || sx < 0 || sy < 0 || sx >= width || sy >= height) return 0;
  auto at = [&](int x, int y) -> Color32& { return px[static_cast<size_t>(x) + static_cast<size_t>(width) * y]; };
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

inline constexpr bool kHaveOpenCv =
#ifdef DINO_BENCH_OPENCV
    true;
#else
    false;
#endif

// One fill by the chosen filler; the number of pixels it painted (the same for all three,
// or one of them is wrong).
inline int FillWith(Filler filler, Color32* px, int width, int height, int x, int y, Color32 to, Color32 from) {
  switch (filler) {
    case Filler::Game: return FloodFill::FillPixels(px, width, height, x, y, to, from);
    case Filler::Plain: return PlainSpanFill(px, width, height, x, y, to, from);
    case Filler::OpenCv: {
#ifdef DINO_BENCH_OPENCV
      static_assert(sizeof(Color32) == sizeof(int32_t));
      // One 32-bit channel per pixel: exact matching of whole colours, as the book
      // compares. The header wraps our memory; nothing is copied.
      cv::Mat image(height, width, CV_32SC1, px);
      int32_t v;
      std::memcpy(&v, &to, sizeof v);
      return cv::floodFill(image, cv::Point(x, y), cv::Scalar(static_cast<double>(v)), nullptr, cv::Scalar(),
                           cv::Scalar(), 4);
#else
      return 0;
#endif
    }
  }
  return 0;
}

// Fills one region white to red and back, so every iteration does the same work on the
// same picture.
inline void FillLoop(benchmark::State& state, Filler filler, Color32* px, int width, int height, int x, int y) {
  if (filler == Filler::OpenCv && !kHaveOpenCv) {
    state.SkipWithError("built without OpenCV (scripts/setup.sh installs it)");
    return;
  }
  bool red = false;
  int painted = 0;
  for (auto _ : state) {
    painted = FillWith(filler, px, width, height, x, y, red ? kWhite : kRed, red ? kRed : kWhite);
    benchmark::DoNotOptimize(painted);
    benchmark::ClobberMemory();
    red = !red;
  }
  state.counters["painted"] = painted;
  state.counters["Mpixels/s"] =
      benchmark::Counter(static_cast<double>(painted) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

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

// A picture on screen with the game's fill behaviour, as the painting scene has it.
struct TapScene {
  std::unique_ptr<engine::Engine> eng;
  engine::RenderSystem* rs = nullptr;
  PictureOnScreen picture;
  FloodFill* fill = nullptr;

  TapScene(std::vector<Color32> pixels, int size) {
    eng = engine::MakeHeadlessEngine(engine::HeadlessSettings{1.0 / 60.0, 16, 16});
    eng->log().SetEchoToStderr(false);
    rs = &eng->System<engine::RenderSystem>();
    if (!rs->EnableOffscreen(16, 16)) return;
    picture.texture = std::make_shared<engine::Texture2D>(size, size);
    picture.texture->filterMode = engine::FilterMode::Point;
    picture.texture->SetPixels(std::move(pixels));
    picture.texture->Apply();
    rs->AddOverlayProducer(&picture);
    fill = engine::GameObject::Create("Fill")->AddComponent<FloodFill>();
    eng->Step();                         // the first upload of the whole picture
    fill->WhitePixels(picture.texture);  // counted once when a picture opens
  }
  ~TapScene() {
    if (rs) rs->RemoveOverlayProducer(&picture);
  }
  TapScene(const TapScene&) = delete;
  TapScene& operator=(const TapScene&) = delete;
  bool ok() const { return rs->hasContext() && fill; }
  // The frame after the tap runs the fill and draws the picture; reading one pixel
  // back waits for the GPU to have taken the upload.
  void Frame() {
    eng->Step();
    benchmark::DoNotOptimize(rs->ReadPixels());
  }
};

// A tap on the region at (x, y): the tap's frame and the next, where the fill runs and
// the changed part goes up.
inline void TapLoop(benchmark::State& state, TapScene& s, int x, int y) {
  if (!s.ok()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  bool red = false;
  const int before = s.fill->WhitePixels(s.picture.texture);
  int painted = 0;
  for (auto _ : state) {
    s.fill->Fill2(s.picture.texture, {x + 0.5f, y + 0.5f}, red ? kWhite : kRed, red ? kRed : kWhite, false, false);
    s.Frame();
    s.Frame();
    // The white count is kept by the fill: reading it is a lookup, not a pass.
    painted = std::max(painted, std::abs(before - s.fill->WhitePixels(s.picture.texture)));
    red = !red;
  }
  state.counters["painted"] = painted;
}

}  // namespace fillbench
