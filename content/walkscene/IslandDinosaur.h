#pragma once
// The island's dinosaurs as prefabs: a species' rig with its creature record, rigid
// body, collider, two audio sources (0 the voice, 1 the body) and its species
// controller with the clips it names.
#include <string>

#include "content/rigs/DinoRig.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}
namespace island {
class SpeciesController;
}

namespace walkscene {

// The rig a controller class runs on (the self-driven "proto" shares the player's).
bool SpeciesOfController(const std::string& className, content::DinoSpecies& species);

struct IslandDinosaurSettings {
  std::string className = "rapMove";
  bool player = true;  // else computer-driven
  engine::Vector3 position;
  float yaw = 0;
  int skin = 0;
};

// Null (logged) for an unknown class. The player's object is named "Player_" and the
// species ("Player_Raptor"), the others after the species; both are tagged "Creature".
island::SpeciesController* BuildIslandDinosaur(const IslandDinosaurSettings& settings);

// The stick's force scale that lets the species walk as fast as its walk cycle
// carries it (the body's drag turns a force into a steady speed).
float MoveSpeedFor(content::DinoSpecies species);

}  // namespace walkscene
