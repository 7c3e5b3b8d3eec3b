#pragma once
// The dinosaurs' skins: one smooth, closed surface per species, grown from soft
// volumes on the rig's bones (capsules, ellipsoids, rounded boxes melted together),
// polygonised once and weighted to the bones so the animation bends it. Private to
// content/rigs.
#include <vector>

#include "content/rigs/RigLayout.h"
#include "engine/render/Mesh.h"

namespace content {

// One soft volume of the skin, in the rig's rest space (relative to the dinosaur's root
// object, no bone turned).
struct SkinVolume {
  enum class Kind { Ellipsoid, Cone, RoundBox };
  Kind kind = Kind::Ellipsoid;
  int bone = -1;     // the bone that carries it
  int endBone = -1;  // a cone along a bone: the bone at its far end shares its weight
  int field = 0;     // volumes melt together only within one field (0 body, 1 lower jaw)
  engine::Vector3 a, b;  // ellipsoid and box: a is the centre; cone: its two ends
  float ra = 0, rb = 0;  // cone radii at a and b; box rounding in ra
  engine::Vector3 radii;  // ellipsoid radii, box half sizes
  engine::Quaternion rotation = engine::Quaternion::identity();  // ellipsoid and box
};

// Hard little pieces that do not melt into the skin: teeth, claws, nostrils, horn tips.
struct SkinSpike {
  int bone = -1;
  engine::Vector3 base, tip;
  float radius = 0;
  int subMesh = 1;  // 1 horn (teeth, claws), 2 dark (nostrils)
  bool round = false;  // a flattened bead instead of a point (nostrils)
};

struct SkinDesign {
  std::vector<SkinVolume> volumes;
  std::vector<SkinSpike> spikes;
  float blend = 0.05f;  // how far volumes melt into each other, metres
  float cell = 0.05f;   // the polygoniser's grid step, metres
};

// Rest positions of the rig's bones relative to the dinosaur's root object.
std::vector<engine::Vector3> RestPositions(const RigLayout& rig);

// The skin's volumes and hard pieces for a species' rig.
SkinDesign DesignSkin(const RigLayout& rig);

// Signed distance-like value of the melted volumes of `field` at `p`: negative inside.
float SkinField(const SkinDesign& design, int field, const engine::Vector3& p);

// The skin mesh, in the root bone's rest space, with one bind pose per rig bone and up
// to four bone weights a vertex. Submeshes: 0 skin (textured), 1 horn, 2 dark.
engine::MeshPtr MakeBodyMesh(const RigLayout& rig);

// Moves the rig's eye and glint parts so each eye sits in the skin, a little more than
// half showing, wherever the volumes put the side of the head.
void SeatEyes(RigLayout& rig, const SkinDesign& design);

}  // namespace content
