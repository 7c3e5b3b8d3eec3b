// The renderer's CPU side with many simple meshes: culling, the visibility record,
// sorting and (with an offscreen context) GL submission; and overlay submission.
#include <benchmark/benchmark.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {

struct Scene {
  std::unique_ptr<Engine> eng;
  RenderSystem* rs = nullptr;
  Camera* cam = nullptr;
};

// `count` boxes on a square grid around the camera, which looks along +Z, so about a
// third of them are in view. `materials` distinct materials spread over them.
Scene MakeScene(int count, int materials, bool gpu, int size) {
  Scene s;
  s.eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, size, size});
  s.rs = &s.eng->System<RenderSystem>();
  if (gpu && !s.rs->EnableOffscreen(size, size)) return s;
  auto* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 5, 0});
  camGo->transform()->SetEulerAngles({10, 0, 0});
  s.cam = camGo->AddComponent<Camera>();
  s.cam->farClipPlane = 500;
  GameObject::Create("Sun")->AddComponent<Light>();
  auto mesh = Mesh::CreateBox();
  std::vector<MaterialPtr> mats;
  for (int i = 0; i < materials; ++i) mats.push_back(Material::Create("M" + std::to_string(i), Color(0.2f + 0.1f * (i % 8), 0.5f, 0.3f)));
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  for (int i = 0; i < count; ++i) {
    auto* go = GameObject::Create("Box");
    go->transform()->SetPosition({(i % side - side / 2) * 3.0f, 0, (i / side - side / 2) * 3.0f});
    go->AddComponent<MeshFilter>(mesh);
    go->AddComponent<MeshRenderer>(mats[i % materials]);
  }
  s.eng->Step();
  return s;
}

// A crowd arriving and leaving: `count` renderers switched on into a scene that already
// holds as many, then destroyed again. Every renderer registers with the render system
// as it starts and leaves it as it goes, so this is what spawning costs per renderer;
// it should stay flat as the crowd grows.
void BM_SpawnAndDestroyRenderers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Scene s = MakeScene(count, 16, false, 640);
  auto mesh = Mesh::CreateBox();
  auto mat = Material::Create("Crowd", Color::white());
  std::vector<GameObject*> crowd(static_cast<size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      crowd[static_cast<size_t>(i)] = GameObject::Create("Member");
      crowd[static_cast<size_t>(i)]->AddComponent<MeshFilter>(mesh);
      crowd[static_cast<size_t>(i)]->AddComponent<MeshRenderer>(mat);
    }
    // The first half leave in the order they came, the rest the other way round.
    for (int i = 0; i < count / 2; ++i) s.eng->DestroyImmediate(crowd[static_cast<size_t>(i)]);
    for (int i = count; i-- > count / 2;) s.eng->DestroyImmediate(crowd[static_cast<size_t>(i)]);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["renderers"] = static_cast<double>(s.rs->renderers().size());
}
BENCHMARK(BM_SpawnAndDestroyRenderers)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_CullSortVisibility(benchmark::State& state) {
  Scene s = MakeScene(static_cast<int>(state.range(0)), 16, false, 1280);
  for (auto _ : state) s.rs->UpdateVisibility();
  state.counters["visible"] = s.rs->stats().visibleRenderers;
  state.counters["culled"] = s.rs->stats().culledRenderers;
}
BENCHMARK(BM_CullSortVisibility)->Arg(2000)->Unit(benchmark::kMillisecond);

// Moving objects: every transform changes each frame, so world matrices and bounds are
// recomputed (the island's creatures walk).
void BM_CullSortVisibilityMoving(benchmark::State& state) {
  Scene s = MakeScene(static_cast<int>(state.range(0)), 16, false, 1280);
  std::vector<Transform*> ts;
  for (Renderer* r : s.rs->renderers()) ts.push_back(r->transform());
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    for (Transform* tr : ts) tr->SetLocalEulerAngles({0, t * 57.0f, 0});
    s.rs->UpdateVisibility();
  }
}
BENCHMARK(BM_CullSortVisibilityMoving)->Arg(2000)->Unit(benchmark::kMillisecond);

// A whole rendered frame offscreen: CPU side plus GL submission. The machine renders in
// software (llvmpipe), so a tiny target keeps rasterising out of the figure as far as
// possible; it still includes the driver's own CPU work.
void BM_FrameWithGlSubmission(benchmark::State& state) {
  Scene s = MakeScene(static_cast<int>(state.range(0)), 16, true, 64);
  if (!s.rs->hasContext()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  for (auto _ : state) s.rs->OnRender();
  state.counters["drawCalls"] = s.rs->stats().drawCalls;
}
BENCHMARK(BM_FrameWithGlSubmission)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same with every box in view (seen from high above): 2,000 draws.
void BM_FrameWithGlSubmissionAllVisible(benchmark::State& state) {
  Scene s = MakeScene(static_cast<int>(state.range(0)), 16, true, 64);
  if (!s.rs->hasContext()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  s.cam->transform()->SetPosition({0, 150, 0});
  s.cam->transform()->SetEulerAngles({90, 0, 0});
  for (auto _ : state) s.rs->OnRender();
  state.counters["drawCalls"] = s.rs->stats().drawCalls;
}
BENCHMARK(BM_FrameWithGlSubmissionAllVisible)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CullSortAllVisible(benchmark::State& state) {
  Scene s = MakeScene(static_cast<int>(state.range(0)), 16, false, 1280);
  s.cam->transform()->SetPosition({0, 150, 0});
  s.cam->transform()->SetEulerAngles({90, 0, 0});
  for (auto _ : state) s.rs->UpdateVisibility();
  state.counters["visible"] = s.rs->stats().visibleRenderers;
}
BENCHMARK(BM_CullSortAllVisible)->Arg(2000)->Unit(benchmark::kMillisecond);

struct ManyQuads : OverlayProducer {
  int count = 500;
  TexturePtr atlas = std::make_shared<Texture2D>(64, 64);
  void FillOverlay(OverlayDrawList& list, int w, int h) override {
    for (int i = 0; i < count; ++i) {
      OverlayQuad q;
      q.rect = Rect{static_cast<float>((i * 37) % w), static_cast<float>((i * 53) % h), 40, 20};
      q.texture = (i % 5 == 0) ? nullptr : atlas;  // a mix of plain and textured, as widgets are
      q.color = Color(1, 1, 1, 0.9f);
      list.Add(q);
    }
  }
};

void BM_OverlayBuild(benchmark::State& state) {
  Scene s = MakeScene(1, 1, false, 1280);
  ManyQuads producer;
  producer.count = static_cast<int>(state.range(0));
  s.rs->AddOverlayProducer(&producer);
  for (auto _ : state) benchmark::DoNotOptimize(s.rs->BuildOverlay(1280, 720).quads.size());
  s.rs->RemoveOverlayProducer(&producer);
}
BENCHMARK(BM_OverlayBuild)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_OverlayWithGlSubmission(benchmark::State& state) {
  Scene s = MakeScene(1, 1, true, 64);
  if (!s.rs->hasContext()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  ManyQuads producer;
  producer.count = static_cast<int>(state.range(0));
  s.rs->AddOverlayProducer(&producer);
  for (auto _ : state) s.rs->OnRender();
  state.counters["drawCalls"] = s.rs->stats().drawCalls;
  s.rs->RemoveOverlayProducer(&producer);
}
BENCHMARK(BM_OverlayWithGlSubmission)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
