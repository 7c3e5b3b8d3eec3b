#pragma once
// A scene that stands every rig side by side in its idle pose, seen from the side
// against a plain background: the look-at-it check for the dinosaurs' shapes, and the
// picture the rig screenshot test judges.
#include <vector>

#include "content/rigs/DinoRig.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace content {

struct GalleryEntry {
  DinoSpecies species;
  engine::GameObject* dinosaur;
};

// Builds the gallery into the current scene: a camera named "Main Camera", a sun, a
// ground and one dinosaur of each species (each scaled to a common height so the
// small ones show), in two rows of five (front row first), left to right in
// `kAllSpecies` order. Framed for a 16:9 picture.
std::vector<GalleryEntry> BuildRigGallery(engine::Engine& engine);

// Registers the gallery as the scene "RigGallery" (for `dino --headless --scene
// RigGallery --screenshot ...`).
void RegisterRigGalleryScene(engine::Engine& engine);

// The gallery's background colour (the camera clears to it).
engine::Color GalleryBackground();

}  // namespace content
