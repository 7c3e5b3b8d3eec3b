// The interface's CPU cost per frame: layout plus overlay submission of 500 widgets
// (panels, buttons with labels, a scroll list), and a pointer hit-test over them. The
// goal is well under 2 ms a frame for the layout and draw list.
#include <benchmark/benchmark.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;

// 500 widgets: 10 panels, each with 20 labelled buttons (a button and its text count
// as two widgets) and a scroll view (3 objects) with 5 entries, plus 10 status icons.
std::unique_ptr<Engine> MakeScene(int* widgets) {
  HeadlessSettings hs;
  hs.screenWidth = 1280;
  hs.screenHeight = 720;
  auto eng = MakeHeadlessEngine(hs);
  Canvas* canvas = ui::MakeCanvas("Canvas");
  int count = 0;
  for (int p = 0; p < 10; ++p) {
    auto* panel = ui::MakePanel("Panel" + std::to_string(p), canvas->transform(), UiRect::Fill(10.0f * p),
                                Color{1, 1, 1, 0.1f});
    ++count;
    for (int b = 0; b < 20; ++b) {
      ui::MakeButton("Button" + std::to_string(b), panel->transform(),
                     UiRect::At({0, 1}, {20.0f + 150 * (b % 5), -20.0f - 60 * (b / 5)}, {140, 50}), Color::white(),
                     "Button " + std::to_string(b), 18);
      count += 2;
    }
    auto* view = ui::MakeScrollView("List", panel->transform(), UiRect::At({1, 0}, {-20, 20}, {200, 200}), {0, 250});
    count += 3;  // view, viewport, content
    for (int e = 0; e < 5; ++e) {
      ui::MakeImage("Entry" + std::to_string(e), view->content->transform(),
                    UiRect::Stretch({0, 1}, {1, 1}, {0, -50.0f * (e + 1)}, {0, -50.0f * e}), Color::gray());
      ++count;
    }
  }
  for (int i = 0; i < 10; ++i, ++count)
    ui::MakeImage("Icon" + std::to_string(i), canvas->transform(), UiRect::At({0, 0}, {10.0f + 40 * i, 10}, {32, 32}),
                  Color::yellow());
  eng->RunFrames(2);
  *widgets = count;
  return eng;
}

void BM_LayoutAndDrawList500(benchmark::State& state) {
  int widgets = 0;
  auto eng = MakeScene(&widgets);
  UiSystem& ui = eng->System<UiSystem>();
  OverlayDrawList list;
  for (auto _ : state) {
    list.Clear();
    ui.FillOverlay(list, 1280, 720);
    benchmark::DoNotOptimize(list.quads.data());
  }
  state.counters["widgets"] = widgets;
  state.counters["quads"] = static_cast<double>(list.quads.size());
}
BENCHMARK(BM_LayoutAndDrawList500)->Unit(benchmark::kMicrosecond);

// A full engine frame with the event system's layout and a finger down on the UI.
void BM_FrameWithTouch500(benchmark::State& state) {
  int widgets = 0;
  auto eng = MakeScene(&widgets);
  UiSystem& ui = eng->System<UiSystem>();
  OverlayDrawList list;
  bool down = false;
  for (auto _ : state) {
    auto& in = eng->System<InputState>();
    if (down)
      in.PointerUp(0, {100, 650});
    else
      in.PointerDown(0, {100, 650});
    down = !down;
    eng->Step();
    list.Clear();
    ui.FillOverlay(list, 1280, 720);
  }
  state.counters["widgets"] = widgets;
}
BENCHMARK(BM_FrameWithTouch500)->Unit(benchmark::kMicrosecond);

void BM_Raycast500(benchmark::State& state) {
  int widgets = 0;
  auto eng = MakeScene(&widgets);
  UiSystem& ui = eng->System<UiSystem>();
  ui.Layout(1280, 720);
  float x = 0;
  for (auto _ : state) {
    x = x > 1280 ? 0 : x + 7;
    benchmark::DoNotOptimize(ui.Raycast({x, 360}).gameObject);
  }
}
BENCHMARK(BM_Raycast500)->Unit(benchmark::kMicrosecond);

}  // namespace
