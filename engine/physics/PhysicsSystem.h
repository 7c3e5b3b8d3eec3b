#pragma once
// The 3D physics world of one engine. It steps in the fixed step with the fixed delta:
// it takes Transforms the game moved (and bones animation moved) into the world,
// applies drag, steps, writes body poses back into their Transforms, and then delivers
// collision and trigger callbacks to every behaviour of the objects involved (the
// collider's object and the object of its body). Callbacks may destroy, disable or
// create objects; changes apply at the next step. Single-threaded, main thread only.
#include <memory>

#include "engine/core/Engine.h"

namespace engine {

namespace physics_detail {
class World;
}

class PhysicsSystem final : public EngineSystem {
 public:
  explicit PhysicsSystem(Engine& engine);
  ~PhysicsSystem() override;

  int Order() const override { return -100; }
  void OnFixedStep(float dt) override;

  // Counters for tests and tuning.
  struct Stats {
    int bodies = 0;
    int colliders = 0;
    int activeBodies = 0;
    int contactPairs = 0;
  };
  Stats stats() const;

  physics_detail::World& world() { return *world_; }

 private:
  std::unique_ptr<physics_detail::World> world_;
};

}  // namespace engine
