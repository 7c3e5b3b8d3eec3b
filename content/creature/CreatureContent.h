#pragma once
// The creature record's content: the blood splash, a computer-driven dinosaur made
// from a species rig with its body, collider, record and a stand-in controller, and the
// creature test island ("CreatureTestIsland"): the generated island with a few
// dinosaurs of different species and the spawner, to watch the record at work before
// (and beside) the island's own scene.
#include <string>

#include "content/rigs/DinoRig.h"
#include "engine/core/Engine.h"

namespace creature_content {

// A short red burst, handed out by "EffectPool" at hit points.
engine::Prefab BloodSplash();

// A computer-driven dinosaur on the creature test island. The root is tagged
// "Creature"; it carries an Animator, a Rigidbody, a capsule collider, the record
// (skins, eyes, blood), two audio sources and the stand-in controller.
engine::Prefab TestCreature(content::DinoSpecies species, const std::string& name = {});

// The species the test island shows, herbivores first.
const std::vector<content::DinoSpecies>& TestIslandSpecies();

void RegisterCreatureTestIsland(engine::Engine& engine);

}  // namespace creature_content
