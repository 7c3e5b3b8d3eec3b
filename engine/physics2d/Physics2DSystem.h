#pragma once
// The 2D physics world of one engine, stepped in the fixed step with the fixed delta.
// Same contract as the 3D world: Transforms moved by the game go in, body poses come
// out, then collision and trigger callbacks reach every behaviour of the collider's
// object and of its body's object. Callbacks may destroy, disable or create objects.
#include <memory>

#include "engine/core/Engine.h"

namespace engine {

namespace physics2d_detail {
class World;
}

class Physics2DSystem final : public EngineSystem {
 public:
  explicit Physics2DSystem(Engine& engine);
  ~Physics2DSystem() override;
  int Order() const override { return -90; }
  void OnFixedStep(float dt) override;
  physics2d_detail::World& world() { return *world_; }

 private:
  std::unique_ptr<physics2d_detail::World> world_;
};

}  // namespace engine
