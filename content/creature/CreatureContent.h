#pragma once
// The creature record's content: the blood splash, the wild (computer-driven)
// dinosaurs made from a species rig with their body, collider, record and controller,
// the island's population (starting herds and the spawner), and the creature island
// ("CreatureTestIsland"): the generated island with only its wild dinosaurs and an
// overview camera, to watch the population live without a player; there a tap drops
// a marker cube at the top of the view (TestSpawn).
#include <functional>
#include <string>
#include <vector>

#include "content/rigs/DinoRig.h"
#include "engine/core/Engine.h"

class RandomDino;
class manager;

namespace engine {
class GameObject;
class Terrain;
class Transform;
}  // namespace engine

namespace creature_content {

// A short red burst, handed out by "EffectPool" at hit points.
engine::Prefab BloodSplash();

// A wild dinosaur. The root is tagged "Creature"; it carries an Animator (root motion
// carries it), a Rigidbody, a capsule collider, the record (skins, eyes, blood), two
// audio sources and the WildController. `decorate` runs on each new one (the walk
// scene gives it its floating health bar).
using Decorate = std::function<void(engine::GameObject&)>;
engine::Prefab WildDinosaur(content::DinoSpecies species, const std::string& name = {}, Decorate decorate = {});

// The species that live wild on the island, plant eaters first.
const std::vector<content::DinoSpecies>& IslandSpecies();

// Puts the island's life in the scene being built: a few herds and hunters of every
// wild species around `centre` (on land, at least `clearance` from it), each in
// `creatures`' list, the spawner that keeps the population topped up around
// `player`, and the water spawner with its springs (DrinkingWater.h). Returns the
// population's spawner.
RandomDino* PopulateIsland(manager& creatures, engine::Terrain& terrain, const engine::Vector3& centre,
                                 engine::Transform* player, float waterLevel, const Decorate& decorate = {},
                                 float clearance = 15);

void RegisterCreatureTestIsland(engine::Engine& engine);

}  // namespace creature_content
