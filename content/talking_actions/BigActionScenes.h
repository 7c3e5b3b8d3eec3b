#pragma once
// The talking dinosaur's big-action performances in the "OutDoor" meadow:
//   4 "Charge": a run out through the meadow between the pond and the feeding heap, a
//     roar at the far end, a stomp on the way home, back onto its spot (MoveRaptor2Four);
//   5 "Eat": a walk to the feeding heap, six seconds of eating with its chewing and
//     flying leaves, the walk back and the turn to face the player (MoveParaTwo);
//   1 "Roar", 2 "Stomp", 3 "Sleep": the birds, the crates and the camera's look at it
//     asleep (see PropPerformances.h);
//   optionally the walk-in on the scene's entry (MoveCarPrologue).
// The dinosaur's animator gets the states these performances drive (a run held until
// the route ends, the eating loop), added to its own controller, so touches stay
// ignored while it is away from its spot.
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Terrain;
}  // namespace engine
class PlayerAniController;
class MoveRaptor2Four;
class MoveParaTwo;
class MoveCarPrologue;
class MovePachyTwo;
class MoveItemSoundsItem;
class MoveItems2;

namespace talking_actions {

struct BigActionSceneInputs {
  engine::GameObject* dinosaur = nullptr;   // the dinosaur's root, what the routes move
  PlayerAniController* player = nullptr;    // on the dinosaur
  engine::GameObject* playerPos = nullptr;  // its idle spot; the controller's PlayerPos when null
  engine::Terrain* ground = nullptr;        // routes follow it; "Ground" when null
  engine::GameObject* feedingSpot = nullptr;   // "PlayerEatPos"; found by name when null
  engine::GameObject* wateringSpot = nullptr;  // "PlayerDrinkPos"; found by name when null
  int chargeAction = 4;
  int eatAction = 5;
  int boxAction = 2;     // the crates
  int birdsAction = 1;   // the birds at its roar
  int flightAction = 3;  // the camera's look at it asleep
  // The walk-in at the scene's entry: off by default, as the scene's entry performance
  // plays on the spot.
  bool entrance = false;
};

struct BigActionSceneObjects {
  MoveRaptor2Four* charge = nullptr;   // on "ChargePath"
  MoveParaTwo* eat = nullptr;          // on "EatScene"
  MoveCarPrologue* entrance = nullptr; // on "EnterPath", when asked for
  MovePachyTwo* boxes = nullptr;       // on "BoxScene"
  MoveItemSoundsItem* birds = nullptr; // on "BirdScene"
  MoveItems2* flight = nullptr;        // on "SleepScene"
};

// Builds the performances into the current scene (call in the scene's builder, after
// the dinosaur and the landscape exist). Missing inputs are logged and the
// performances that need them left out.
BigActionSceneObjects BuildBigActionScenes(const BigActionSceneInputs& inputs);

}  // namespace talking_actions
