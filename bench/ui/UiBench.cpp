// The interface's CPU cost per frame: layout plus overlay submission of 500 widgets
// (panels, buttons with labels, scroll lists, icons), a pointer hit-test on the widgets
// a player can reach, and a frame with a tap on a button. The goal is well under 2 ms a
// frame for the layout and draw list.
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

// 500 widgets laid out as a player would meet them on a 1280 x 720 screen (the canvas
// is 800 x 480 units scaled by height, so about 853 x 480 units): ten panels side by
// side in two rows, each with 20 labelled buttons (a button and its text count as two
// widgets) and a scroll view (3 objects) with 5 entries, plus 10 status icons in a
// strip along the bottom. Nothing hides anything a player could press.
struct Scene {
  std::unique_ptr<Engine> engine;
  int widgets = 0;
  std::vector<Button*> buttons;
  std::vector<Graphic*> graphics;  // everything that takes pointers
};

Scene MakeScene() {
  Scene scene;
  HeadlessSettings hs;
  hs.screenWidth = 1280;
  hs.screenHeight = 720;
  scene.engine = MakeHeadlessEngine(hs);
  Canvas* canvas = ui::MakeCanvas("Canvas");
  int& count = scene.widgets;
  for (int p = 0; p < 10; ++p) {
    const float px = 6 + 169.0f * (p % 5), py = -6 - 232.0f * (p / 5);
    auto* panel = ui::MakePanel("Panel" + std::to_string(p), canvas->transform(), UiRect::At({0, 1}, {px, py}, {162, 226}),
                                Color{1, 1, 1, 0.1f});
    scene.graphics.push_back(panel);
    ++count;
    for (int b = 0; b < 20; ++b) {
      Button* button = ui::MakeButton("Button" + std::to_string(b), panel->transform(),
                                      UiRect::At({0, 1}, {4 + 39.5f * (b % 4), -4 - 28.0f * (b / 4)}, {36, 24}),
                                      Color::white(), std::to_string(b), 12);
      scene.buttons.push_back(button);
      scene.graphics.push_back(button->GetComponent<Graphic>());
      count += 2;
    }
    auto* view = ui::MakeScrollView("List", panel->transform(), UiRect::At({0, 0}, {4, 4}, {154, 76}), {0, 250});
    scene.graphics.push_back(view->GetComponent<Graphic>());
    count += 3;  // view, viewport, content
    for (int e = 0; e < 5; ++e) {
      scene.graphics.push_back(ui::MakeImage("Entry" + std::to_string(e), view->content->transform(),
                                             UiRect::Stretch({0, 1}, {1, 1}, {0, -50.0f * (e + 1)}, {0, -50.0f * e}),
                                             Color::gray()));
      ++count;
    }
  }
  for (int i = 0; i < 10; ++i, ++count)
    scene.graphics.push_back(ui::MakeImage("Icon" + std::to_string(i), canvas->transform(),
                                           UiRect::At({0, 0}, {6.0f + 20 * i, 1}, {12, 12}), Color::yellow()));
  scene.engine->RunFrames(2);
  return scene;
}

// Screen points, one in the middle of each widget a pointer there really lands on (so
// panels are aimed at beside their buttons, and scroll entries only where the view
// shows them).
std::vector<Vector2> ReachedPoints(const Scene& scene) {
  const UiSystem& ui = scene.engine->System<UiSystem>();
  std::vector<Vector2> points;
  for (Graphic* g : scene.graphics) {
    const Rect r = g->rectTransform()->ScreenRect();
    for (Vector2 p : {r.center(), Vector2{r.xMax() - 3, r.yMin() + 3}, Vector2{r.xMax() - 3, r.yMax() - 3}}) {
      if (ui.Raycast(p).graphic == g) {
        points.push_back(p);
        break;
      }
    }
  }
  return points;
}

void BM_LayoutAndDrawList500(benchmark::State& state) {
  Scene scene = MakeScene();
  UiSystem& ui = scene.engine->System<UiSystem>();
  OverlayDrawList list;
  for (auto _ : state) {
    list.Clear();
    ui.FillOverlay(list, 1280, 720);
    benchmark::DoNotOptimize(list.quads.data());
  }
  state.counters["widgets"] = scene.widgets;
  state.counters["quads"] = static_cast<double>(list.quads.size());
}
BENCHMARK(BM_LayoutAndDrawList500)->Unit(benchmark::kMicrosecond);

// A full engine frame with the event system's layout and a finger on a button: down
// on one frame, up (a click) on the next, going round the buttons.
void BM_FrameWithTap500(benchmark::State& state) {
  Scene scene = MakeScene();
  UiSystem& ui = scene.engine->System<UiSystem>();
  int clicks = 0;
  for (Button* b : scene.buttons) b->onClick.Add([&] { ++clicks; });
  OverlayDrawList list;
  bool down = false;
  size_t next = 0;
  Vector2 at;
  int taps = 0;
  for (auto _ : state) {
    auto& in = scene.engine->System<InputState>();
    if (down) {
      in.PointerUp(0, at);
    } else {
      at = scene.buttons[next++ % scene.buttons.size()]->GetComponent<Graphic>()->rectTransform()->ScreenCenter();
      in.PointerDown(0, at);
      ++taps;
    }
    down = !down;
    scene.engine->Step();
    list.Clear();
    ui.FillOverlay(list, 1280, 720);
  }
  if (taps > 1 && clicks < taps - 1) state.SkipWithError("taps did not reach the buttons");
  state.counters["widgets"] = scene.widgets;
  state.counters["clicksPerTap"] = taps > 0 ? static_cast<double>(clicks) / taps : 0;
}
BENCHMARK(BM_FrameWithTap500)->Unit(benchmark::kMicrosecond);

// The pointer's hit-test alone: arg 0 goes round a point on every widget a pointer can
// land on (the mix of shallow and deep searches a player's taps make); arg 1 aims at
// the gaps between the panels, where the search runs through every target and finds
// none.
void BM_Raycast500(benchmark::State& state) {
  Scene scene = MakeScene();
  UiSystem& ui = scene.engine->System<UiSystem>();
  ui.Layout(1280, 720);
  std::vector<Vector2> points = ReachedPoints(scene);
  const bool gaps = state.range(0) == 1;
  if (gaps) {
    points.clear();
    for (int i = 0; i < 4; ++i) points.push_back({(6 + 162 + 169.0f * i + 3.5f) * 1.5f, 400});
  }
  for (Vector2 p : points)
    if ((ui.Raycast(p).gameObject == nullptr) != gaps) {
      state.SkipWithError("a point does not land where it should");
      return;
    }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ui.Raycast(points[i]).gameObject);
    if (++i == points.size()) i = 0;
  }
  state.counters["widgets"] = scene.widgets;
  state.counters["reached"] = gaps ? 0 : static_cast<double>(points.size());
  state.SetLabel(gaps ? "misses" : "hits on reachable widgets");
}
BENCHMARK(BM_Raycast500)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
