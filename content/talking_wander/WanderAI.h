#pragma once
// Sets the talking dinosaur up to wander by itself: a navigation agent, the species'
// wander AI with its synthesised footsteps, voice and eating sounds on a source of its
// own, a marker where the player taps the ground and a splash while it drinks.
#include "content/rigs/DinoRig.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine
class DinoAI;

namespace wander {

struct WanderInputs {
  content::DinoSpecies species = content::DinoSpecies::Tyrannosaurus;
  engine::Camera* camera = nullptr;         // the scene camera; patrol points lie in its view
  engine::Transform* feedingSpot = nullptr;   // "PlayerEatPos"; found by name when null
  engine::Transform* wateringSpot = nullptr;  // "PlayerDrinkPos"; found by name when null
  // Depth range in front of the camera for patrol points and taps; zero picks one from
  // the camera's distance to the dinosaur (from just in front of it to well behind it).
  engine::Vector2 areaZ{0, 0};
};

// Adds the agent and the AI to `dinosaur` (which carries PlayerAniController and
// RepeatStateMachine). Call while the scene is built, before its construction scope
// closes; null (with a logged reason) without a dinosaur or a camera.
DinoAI* AddWanderAI(engine::GameObject* dinosaur, const WanderInputs& inputs);

}  // namespace wander
