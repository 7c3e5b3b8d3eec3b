// A fixed step of circles tumbling in a 2D box, through the engine's layer and through
// Box2D used directly with the same world, shapes, materials and masses, in this same
// program (the two simulate the very same pile, step for step). The two halves of one
// size run back to back, and side by side step for step in BM_2DCirclesSideBySide,
// whose `ratio` is the figure to read on a busy machine; the goal is the engine within
// 1.05x of Box2D alone.
//
//   ./build/release/bench/physics/physics_bench --benchmark_filter=2DCircles --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2DSystem.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "SideBySide.h"

namespace {

using namespace engine;

constexpr float kStep = 0.02f;
constexpr int kEpisode = 150;

struct Wall {
  Vector2 pos, size;
};
const Wall kWalls[] = {{{0, -0.5f}, {40, 1}}, {{-20.5f, 20}, {1, 40}}, {{20.5f, 20}, {1, 40}}};

Vector2 Start(int i) { return {-18 + static_cast<float>(i % 20) * 1.9f, 2 + static_cast<float>(i / 20) * 1.2f}; }
Vector2 Kick(int i) { return {static_cast<float>(i % 7) - 3, 0}; }

struct EngineScene {
  std::unique_ptr<Engine> engine = MakeHeadlessEngine();
  std::vector<Rigidbody2D*> balls;
  explicit EngineScene(int n) {
    for (const Wall& w : kWalls) {
      GameObject* go = GameObject::Create("Wall");
      go->transform()->SetPosition({w.pos.x, w.pos.y, 0});
      go->AddComponent<BoxCollider2D>()->SetSize(w.size);
    }
    for (int i = 0; i < n; ++i) {
      GameObject* go = GameObject::Create("Ball");
      go->transform()->SetPosition({Start(i).x, Start(i).y, 0});
      go->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
      balls.push_back(go->AddComponent<Rigidbody2D>());
    }
  }
  void Reset() {
    for (size_t i = 0; i < balls.size(); ++i) {
      Vector2 p = Start(static_cast<int>(i));
      balls[i]->transform()->SetPosition({p.x, p.y, 0});
      balls[i]->SetVelocity(Kick(static_cast<int>(i)));
    }
  }
  void Step() { engine->System<Physics2DSystem>().OnFixedStep(kStep); }
};

// What the engine's layer sets up, written with Box2D's own calls: static walls, and
// dynamic circles of density 1, friction 0.4, no bounce, angular damping 0.05, with
// their mass set to 1 (inertia scaled with it).
struct Box2DScene {
  b2World world{b2Vec2(0, -9.81f)};
  std::vector<b2Body*> balls;
  explicit Box2DScene(int n) {
    for (const Wall& w : kWalls) {
      b2BodyDef def;
      def.position.Set(w.pos.x, w.pos.y);
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape box;
      box.SetAsBox(w.size.x / 2, w.size.y / 2);
      b2FixtureDef fd;
      fd.shape = &box;
      fd.density = 1;
      fd.friction = 0.4f;
      body->CreateFixture(&fd);
    }
    for (int i = 0; i < n; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(Start(i).x, Start(i).y);
      def.angularDamping = 0.05f;
      b2Body* body = world.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = 0.5f;
      b2FixtureDef fd;
      fd.shape = &circle;
      fd.density = 1;
      fd.friction = 0.4f;
      body->CreateFixture(&fd);
      b2MassData md;
      body->GetMassData(&md);
      md.I *= 1.0f / md.mass;
      md.mass = 1;
      body->SetMassData(&md);
      balls.push_back(body);
    }
  }
  void Reset() {
    for (size_t i = 0; i < balls.size(); ++i) {
      Vector2 p = Start(static_cast<int>(i)), v = Kick(static_cast<int>(i));
      balls[i]->SetTransform(b2Vec2(p.x, p.y), balls[i]->GetAngle());
      balls[i]->SetLinearVelocity(b2Vec2(v.x, v.y));
      balls[i]->SetAwake(true);
    }
  }
  void Step() { world.Step(kStep, 8, 3); }
};

template <class Scene>
void Circles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n);
  int step = 0;
  for (auto _ : state) {
    if (step % kEpisode == 0) {
      // Drop them again so the pile keeps tumbling instead of going to sleep.
      state.PauseTiming();
      scene.Reset();
      state.ResumeTiming();
    }
    scene.Step();
    ++step;
  }
  state.counters["per_body"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}

void CirclesSideBySide(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  EngineScene engine(n);
  Box2DScene box2d(n);
  physicsbench::SideBySide(
      state, [&] { engine.Step(); }, [&] { box2d.Step(); },
      [&](long i) {
        if (i % kEpisode != 0) return;
        engine.Reset();
        box2d.Reset();
      });
}

const bool kRegistered = [] {
  for (int n : {200, 1000}) {
    benchmark::RegisterBenchmark("BM_Engine2DCircles", Circles<EngineScene>)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Box2DCircles", Circles<Box2DScene>)->Arg(n)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_2DCirclesSideBySide", CirclesSideBySide)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
