#pragma once
// The talking dinosaur's skins as resources "Skin/Skin_" + index: a Material (what the
// skin panel puts on the body) and its Texture2D (what the panel's buttons show).
// Skins 0-2 are the species' own coats; the rest are the shop's bolder schemes.
#include <string>
#include <vector>

#include "content/rigs/DinoRig.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}
class DressControl;
class UIDress;

namespace panels {

struct SkinScheme {
  std::string name;
  engine::Color base, belly, marks;
  bool stripes;
};

// The shop's extra schemes, in index order after the species' three.
const std::vector<SkinScheme>& ShopSchemes();
// How many skins RegisterSkinResources registers.
int SkinCount();
// Registers every skin for `species` with the current engine's resources.
void RegisterSkinResources(content::DinoSpecies species);

// Points the skin panel and the dresser (either may be null) at the dinosaur's body
// renderer (the one whose material the rig names "<species>-Body") and at the parts its
// skins tint; the panel plays the dress-change animation only when the dinosaur's
// controller has one.
void WireSkinRenderer(engine::GameObject* dinosaur, UIDress* dress, DressControl* dresser);

}  // namespace panels
