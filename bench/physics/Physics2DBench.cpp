// A fixed step of 200 circles tumbling in a 2D box through the engine's layer. Box2D
// alone takes about 60 µs for this on the reference machine.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2DSystem.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace {

using namespace engine;

void Wall(Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::Create("Wall");
  go->transform()->SetPosition({pos.x, pos.y, 0});
  go->AddComponent<BoxCollider2D>()->SetSize(size);
}

void BM_Engine2DCircles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto engine = MakeHeadlessEngine();
  Wall({0, -0.5f}, {40, 1});
  Wall({-20.5f, 20}, {1, 40});
  Wall({20.5f, 20}, {1, 40});
  std::vector<Rigidbody2D*> balls;
  std::vector<Vector2> start;
  for (int i = 0; i < n; ++i) {
    GameObject* go = GameObject::Create("Ball");
    Vector2 p{-18 + static_cast<float>(i % 20) * 1.9f, 2 + static_cast<float>(i / 20) * 1.2f};
    go->transform()->SetPosition({p.x, p.y, 0});
    go->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    balls.push_back(go->AddComponent<Rigidbody2D>());
    start.push_back(p);
  }
  auto& physics = engine->System<Physics2DSystem>();
  int step = 0;
  for (auto _ : state) {
    if (step % 150 == 0) {
      // Drop them again so the pile keeps tumbling instead of going to sleep.
      state.PauseTiming();
      for (int i = 0; i < n; ++i) {
        balls[static_cast<size_t>(i)]->transform()->SetPosition({start[static_cast<size_t>(i)].x, start[static_cast<size_t>(i)].y, 0});
        balls[static_cast<size_t>(i)]->SetVelocity({static_cast<float>(i % 7) - 3, 0});
      }
      state.ResumeTiming();
    }
    physics.OnFixedStep(0.02f);
    ++step;
  }
}
BENCHMARK(BM_Engine2DCircles)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
