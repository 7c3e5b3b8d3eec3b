// The renderer's CPU side with many simple meshes: culling, the visibility record,
// sorting and (with an offscreen context) GL submission; and overlay submission.
#include <benchmark/benchmark.h>

#include <cmath>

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

// Skinned creatures culled: `count` of them, each a 40-bone chain (a spine with legs,
// tail and neck hanging off it) bending one box skin, all in view, every bone turned
// each frame as an animator does. The second argument 1 sets `updateWhenOffscreen`,
// so every skin's box is taken from all its bones, as culling did before the reach
// box: the pair shows what the root-carried box saves, and the figure per creature
// should stay flat as the crowd grows.
void BM_CullSkinnedCrowd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool everyBone = state.range(1) != 0;
  constexpr int kBones = 40;
  auto eng = MakeHeadlessEngine(HeadlessSettings{1.0 / 60.0, 1280, 720});
  auto& rs = eng->System<RenderSystem>();
  auto* camGo = GameObject::Create("Main Camera");
  const float spread = 6.0f * std::sqrt(static_cast<float>(count));
  camGo->transform()->SetPosition({0, spread + 20, 0});
  camGo->transform()->LookAt({0, 0, 0}, Vector3::forward());
  auto* cam = camGo->AddComponent<Camera>();
  cam->fieldOfView = 90;
  cam->farClipPlane = spread + 200;
  // One skin shared by the crowd: a box of vertices per bone, weighted to it and the
  // bone above, each bone 0.3 m on from its parent.
  auto mesh = std::make_shared<Mesh>("Skin");
  std::vector<uint32_t> indices;
  auto box = Mesh::CreateBox({0.2f, 0.2f, 0.3f});
  for (int b = 0; b < kBones; ++b) {
    uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    for (const Vector3& v : box->vertices) {
      mesh->vertices.push_back(v + Vector3{0, 1, 0.3f * b});
      BoneWeight w;
      w.boneIndex[0] = b;
      w.weight[0] = b > 0 ? 0.7f : 1.0f;
      w.boneIndex[1] = b > 0 ? b - 1 : 0;
      w.weight[1] = b > 0 ? 0.3f : 0.0f;
      mesh->boneWeights.push_back(w);
    }
    for (uint32_t i : box->indices) indices.push_back(base + i);
    mesh->bindposes.push_back(Matrix4x4::Translate({0, -1, -0.3f * b}));
  }
  mesh->SetSubMeshes({indices});
  mesh->RecalculateBounds();
  std::vector<Transform*> bones;
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  for (int c = 0; c < count; ++c) {
    auto* top = GameObject::Create("Creature");
    top->transform()->SetPosition({(c % side - side / 2) * 6.0f, 0, (c / side - side / 2) * 6.0f});
    std::vector<Ref<Transform>> chain;
    Transform* parent = top->transform();
    for (int b = 0; b < kBones; ++b) {
      auto* bone = GameObject::Create("bone", parent);
      bone->transform()->SetLocalPosition(b == 0 ? Vector3{0, 1, 0} : Vector3{0, 0, 0.3f});
      chain.emplace_back(bone->transform());
      bones.push_back(bone->transform());
      parent = bone->transform();
    }
    auto* skin = GameObject::Create("skin", top->transform());
    skin->AddComponent<MeshFilter>(mesh);
    auto* r = skin->AddComponent<SkinnedMeshRenderer>(Material::Create("Skin"));
    r->bones = std::move(chain);
    r->rootBone = r->bones[0].get();
    r->updateWhenOffscreen = everyBone;
  }
  eng->Step();
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    // Children before parents, as the animator writes, so each write marks little.
    for (size_t i = bones.size(); i-- > 0;) bones[i]->SetLocalEulerAngles({0, 10 * std::sin(t + 0.1f * i), 0});
    rs.UpdateVisibility();
  }
  state.counters["visible"] = rs.stats().visibleRenderers;
  state.counters["per_creature"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CullSkinnedCrowd)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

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
