#pragma once
// The walk scene's HUD as a player sees it, and the places of the island that react to
// the player: the vital bars and coins, the minimap with its switch, the weather and
// time panels, the game-over, no-coins and rate panels, the pop-ups, the floating health
// bars of the computer-driven dinosaurs, the home that heals, the five map points with
// their touch points, the guide, and footprints. Objects are named after the fields that
// hold them ("GameOverPanel", "BuyContinue", "PlayerHealth" ...).
#include <vector>

namespace engine {
class Camera;
class Canvas;
class GameObject;
class Terrain;
class Transform;
}  // namespace engine
class shared;
class UIWalkScene;

namespace islandhud {

struct WalkHudInputs {
  engine::Canvas* canvas = nullptr;
  engine::Transform* hudRoot = nullptr;  // the HUD's root rect under the canvas (the controls live there too)
  shared* player = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::Terrain* terrain = nullptr;
  engine::GameObject* home = nullptr;               // where the home zone goes
  std::vector<engine::GameObject*> mapPoints;       // where the map points go, in order
};

// Builds everything (inside the scene's construction) and returns the HUD.
UIWalkScene* BuildWalkHud(const WalkHudInputs& inputs);

// Gives a computer-driven creature its floating health bar.
void AddFollowBlood(shared* creature);

}  // namespace islandhud
