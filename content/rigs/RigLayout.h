#pragma once
// The skeleton of a species as data: bones with their rest offsets and the roles the
// procedural clips and the parts use (legs, tail, neck...). Private to content/rigs.
#include <string>
#include <vector>

#include "content/rigs/DinoRig.h"

namespace content {

enum class PartShape { Box, Sphere, Capsule };
enum class PartColour { Skin, Belly, Marks, Eye, Glint, Claw, Mouth };

struct BoneDef {
  std::string name;
  std::string path;  // from the dinosaur's root
  int parent = -1;   // -1: child of the dinosaur's root object
  engine::Vector3 local;
};

struct LegDef {
  std::vector<int> bones;  // hip to toe
  float side = 1;          // +1 left, -1 right
  bool front = false;
};

struct PartDef {
  int bone = -1;
  std::string name;
  PartShape shape = PartShape::Box;
  engine::Vector3 size{1, 1, 1};
  engine::Vector3 offset;
  engine::Quaternion rotation = engine::Quaternion::identity();
  PartColour colour = PartColour::Skin;
  bool body = false;      // the main body renderer (a SkinnedMeshRenderer)
  bool skinned = false;   // another SkinnedMeshRenderer (Allosaurus' first renderer)
  bool firstChild = false;  // placed before the bone's child bones
  bool headMesh = false;  // the talking head with its blend shapes
};

struct RigLayout {
  DinoSpecies species = DinoSpecies::Ankylosaurus;
  float hip = 1;  // hip height, metres
  bool quadruped = false;
  bool smallBiped = false;
  std::vector<BoneDef> bones;
  int speciesObject = -1;  // the first child (named after the species, tagged with the diet)
  int root = -1;           // the bone the body hangs from
  int pelvis = -1;
  int head = -1, jaw = -1;
  std::vector<int> spine, neck, tail, armL, armR;
  std::vector<LegDef> legs;
  std::vector<PartDef> parts;
  std::vector<int> eyes;   // eye part indices
  int Find(const std::string& name) const;
};

// Made afresh on each call (cheap); nothing is cached between engines.
RigLayout Layout(DinoSpecies species);

}  // namespace content
