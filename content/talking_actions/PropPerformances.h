#pragma once
// The talking dinosaur's performances that are not routes through the meadow:
//   the box charge: three crates stand round its spot, it charges each in turn and smashes
//     it, roars, and runs home (MovePachyTwo);
//   the birds: a flock bursts from behind it and flies off at its roar
//     (MoveItemSoundsItem);
//   the camera flight: while it sleeps the camera flies in close to it, little Zs float
//     up from its head, and the camera flies back (MoveItems2).
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Animator;
class GameObject;
class Terrain;
}  // namespace engine
class PlayerAniController;
class MovePachyTwo;
class MoveItemSoundsItem;
class MoveItems2;

namespace talking_actions {

struct PropPerformanceInputs {
  engine::GameObject* dinosaur = nullptr;
  PlayerAniController* player = nullptr;
  engine::GameObject* spot = nullptr;     // its idle spot
  engine::Terrain* ground = nullptr;      // the crates stand on it
  float groundFallback = 0;
  engine::Animator* animator = nullptr;   // the dinosaur's; its clips time the charge
  std::string species;                    // state prefix ("Trex"), empty when unknown
  int boxAction = 2;
  int birdsAction = 1;
  int flightAction = 3;
};

struct PropPerformanceObjects {
  MovePachyTwo* boxes = nullptr;        // on "BoxScene"
  MoveItemSoundsItem* birds = nullptr;  // on "BirdScene"
  MoveItems2* flight = nullptr;         // on "SleepScene"
};

PropPerformanceObjects BuildPropPerformances(const PropPerformanceInputs& inputs);

}  // namespace talking_actions
