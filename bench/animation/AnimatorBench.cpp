// Animator evaluation for a crowd: the island aims at 1,000 dinosaurs in one frame, so
// 1,000 raptors must animate in under 1.5 ms, and the time per creature must stay flat
// (within 1.2x) from 100 to 2,000 creatures, where the crowd no longer fits the caches.
// "per_creature" is printed in time units (a rate inverted: seconds per creature).
// The crowd benchmarks time the frames after the first, in which every animator binds
// once; that frame is timed on its own (BM_FirstFrameOfRaptorCrowd), since amortized
// over a benchmark's iterations it would weigh more the bigger the crowd (fewer
// iterations fit the time).
//
//   ./build/release/bench/animation/animation_bench --benchmark_filter=Raptor
#include <benchmark/benchmark.h>

#include <memory>

#include "content/rigs/DinoRig.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {

using namespace engine;

// A creature of exactly `bones` bones, every one keyed on rotation and position at 16
// frames a cycle, blending between two such clips half the time.
AnimatorControllerPtr ChainController() {
  return AnimatorController::FromJson(R"({"parameters":[{"name":"Move","type":"int"}],"layers":[{"states":[
    {"name":"B|Idle","clip":"B|Idle","transitions":[{"to":"B|Walk","duration":0.5,"conditions":[{"mode":"equals","parameter":"Move","threshold":1}]}]},
    {"name":"B|Walk","clip":"B|Walk","transitions":[{"to":"B|Idle","duration":0.5,"conditions":[{"mode":"equals","parameter":"Move","threshold":0}]}]}]}]})");
}

AnimationClipLibraryPtr ChainClips(int bones) {
  auto lib = std::make_shared<AnimationClipLibrary>();
  for (const char* name : {"B|Idle", "B|Walk"}) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1;
    c->rootMotion.forwardSpeed = 1;
    std::string path = "b0";
    for (int b = 0; b < bones; ++b) {
      if (b) path += "/b" + std::to_string(b);
      BoneCurve curve;
      curve.path = path;
      for (int k = 0; k <= 16; ++k) {
        float t = k / 16.0f;
        curve.rotation.push_back({t, Quaternion::Euler(10 * std::sin(6.28f * t + b), 5 * b * t, 0)});
        curve.position.push_back({t, Vector3{0, 0.1f + 0.01f * std::sin(6.28f * t), 0.2f}});
      }
      c->curves.push_back(std::move(curve));
    }
    c->Finish();
    lib->Add(c);
  }
  return lib;
}

void BM_AnimateCrowdOf40BoneChains(benchmark::State& state) {
  const int creatures = static_cast<int>(state.range(0));
  auto eng = MakeHeadlessEngine();
  auto controller = ChainController();
  auto clips = ChainClips(40);
  std::vector<Animator*> animators;
  for (int i = 0; i < creatures; ++i) {
    GameObject* go = GameObject::Create("Creature");
    Transform* parent = go->transform();
    for (int b = 0; b < 40; ++b) parent = GameObject::Create("b" + std::to_string(b), parent)->transform();
    auto* a = go->AddComponent<Animator>();
    a->SetClips(clips);
    a->SetController(controller);
    animators.push_back(a);
  }
  eng->time().deltaTime = 1.0f / 60;
  AnimationSystem& system = eng->System<AnimationSystem>();
  system.OnAnimate();
  int frame = 0;
  for (auto _ : state) {
    // Every 30 frames half the crowd changes gait, so transitions blend.
    if (++frame % 30 == 0)
      for (int i = 0; i < creatures; i += 2) animators[i]->SetInteger("Move", (frame / 30) % 2);
    system.OnAnimate();
  }
  state.counters["per_creature"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * creatures, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimateCrowdOf40BoneChains)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The real raptor rig (about 40 bones, 31 of them animated) walking.
void BM_AnimateRaptorCrowd(benchmark::State& state) {
  const int creatures = static_cast<int>(state.range(0));
  auto eng = MakeHeadlessEngine();
  for (int i = 0; i < creatures; ++i) {
    GameObject* rap = content::BuildDinosaur(content::DinoSpecies::Raptor,
                                             {"Rap", content::DinoRole::Island, nullptr, Vector3{i * 2.0f, 0, 0}, {}, 0});
    rap->GetComponent<Animator>()->SetInteger("Move", i % 3);
  }
  eng->time().deltaTime = 1.0f / 60;
  AnimationSystem& system = eng->System<AnimationSystem>();
  system.OnAnimate();
  for (auto _ : state) system.OnAnimate();
  state.counters["per_creature"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * creatures, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimateRaptorCrowd)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The frame a crowd of raptors appears in: every animator binds to its bones.
void BM_FirstFrameOfRaptorCrowd(benchmark::State& state) {
  const int creatures = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto eng = MakeHeadlessEngine();
    for (int i = 0; i < creatures; ++i)
      content::BuildDinosaur(content::DinoSpecies::Raptor,
                             {"Rap", content::DinoRole::Island, nullptr, Vector3{i * 2.0f, 0, 0}, {}, 0});
    eng->time().deltaTime = 1.0f / 60;
    AnimationSystem& system = eng->System<AnimationSystem>();
    state.ResumeTiming();
    system.OnAnimate();
    state.PauseTiming();
    eng.reset();
    state.ResumeTiming();
  }
  state.counters["per_creature"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * creatures, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FirstFrameOfRaptorCrowd)->Arg(100)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
