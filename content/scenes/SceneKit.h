#pragma once
// Small pieces every scene builder uses: the main camera, the sun, coloured solids.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
}

namespace scenekit {

// A perspective camera tagged "MainCamera", looking from `position` at `target`.
engine::Camera* MakeMainCamera(engine::Vector3 position, engine::Vector3 target, float fieldOfView = 60);
// The directional light with a soft ambient and the sky gradient.
engine::GameObject* MakeSun(engine::Vector3 eulerAngles = {50, -30, 0});
// A box or sphere with a plain colour, placed in its parent's space.
engine::GameObject* MakeBox(const std::string& name, engine::Transform* parent, engine::Vector3 localPosition,
                            engine::Vector3 size, engine::Color color);
engine::GameObject* MakeSphere(const std::string& name, engine::Transform* parent, engine::Vector3 localPosition,
                               float radius, engine::Color color);
// A little standing dinosaur (the logo's, the menus' and the loading screens' runner),
// facing +X, about 1.9 `scale` tall, of the species whose coat is nearest `color`.
engine::GameObject* MakeToyDinosaur(const std::string& name, engine::Vector3 position, float scale,
                                    engine::Color color);

}  // namespace scenekit
