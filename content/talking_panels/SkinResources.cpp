/*
 * Makes the dinosaur's skins available as resources and finds the renderer and materials they are
 * applied to. RegisterSkinResources takes the species' own textures, appends one painted texture
 * per shop scheme, and registers each as a texture and a material under the same path. The
 * material also carries two average colours for the parts that have no coat texture.
 * WireSkinRenderer is the other half: it searches a built dinosaur for its body renderer and its
 * skin and belly materials, and gives both to the panel and the dresser.
 */
#include "content/talking_panels/SkinResources.h"

#include "content/rigs/Coat.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Resources.h"
#include "engine/render/Texture.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "talking/DressControl.h"
#include "talking/UIDress.h"

using namespace engine;

namespace panels {

namespace {

// Painted like the species' coats (belly below, marks above, scales all over) so a
// shop skin sits on the body the way the default one does.
TexturePtr MakeSchemeTexture(const SkinScheme& s, uint32_t seed) {
  // Each shop coat has a pattern of its own, not only its own colours.
  struct Named {
    const char* name;
    content::CoatPattern pattern;
  };
  static const Named kPatterns[] = {{"Desert", content::CoatPattern::Stripes},
                                    {"Ocean", content::CoatPattern::Spots},
                                    {"Lava", content::CoatPattern::Bands},
                                    {"Candy", content::CoatPattern::Rosettes},
                                    {"Golden", content::CoatPattern::Speckles}};
  content::CoatScheme coat{s.base, s.belly, s.marks, s.stripes ? content::CoatPattern::Stripes : content::CoatPattern::Spots,
                           1};
  // A name in the table overrides the pattern chosen from the stripes flag, so the flag decides
  // only for schemes not listed: "Lava" has it set but gets bands.
  for (const Named& n : kPatterns)
    if (s.name == n.name) coat.pattern = n.pattern;
  TexturePtr tex = content::PaintCoat(coat, seed);
  tex->name = s.name;
  return tex;
}

// The average colour of the rows between `v0` and `v1` (0 bottom, 1 top).
Color MeanColor(const Texture2D& t, float v0, float v1) {
  // Both end rows are included. For a texture 256 high, 0.5 to 1 covers rows 127 to 255, and 0 to
  // 0.12 covers rows 0 to 30.
  double r = 0, g = 0, b = 0;
  int n = 0;
  const int y0 = static_cast<int>(v0 * (t.height() - 1)), y1 = static_cast<int>(v1 * (t.height() - 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < t.width(); ++x) {
      Color32 c = t.GetPixel(x, y);
      r += c.r, g += c.g, b += c.b;
      ++n;
    }
  // An empty range would otherwise divide by zero below.
  if (n == 0) return Color::white();
  return {static_cast<float>(r / n / 255), static_cast<float>(g / n / 255), static_cast<float>(b / n / 255), 1};
}

}  // namespace

const std::vector<SkinScheme>& ShopSchemes() {
  // The position here fixes a skin's index and its paint seed, so inserting or reordering entries
  // changes what an existing index shows.
  static const std::vector<SkinScheme> schemes{
      {"Desert", Color::Hex(0xc89a58), Color::Hex(0xf2e4bc), Color::Hex(0x7a4a20), true},
      {"Ocean", Color::Hex(0x2f64a8), Color::Hex(0xd6e6f2), Color::Hex(0xf2f6fa), false},
      {"Lava", Color::Hex(0x3a2a2a), Color::Hex(0xe08a3a), Color::Hex(0xf05a1a), true},
      {"Candy", Color::Hex(0xe27ab0), Color::Hex(0xfbe3ef), Color::Hex(0x8a4fc8), false},
      {"Golden", Color::Hex(0xd8a830), Color::Hex(0xf6ecc4), Color::Hex(0x8a5a1a), false},
  };
  return schemes;
}

// With the five shop schemes this is 8. The 3 is fixed, so it matches what gets registered only
// while the rig library returns three skins for the species.
int SkinCount() { return 3 + static_cast<int>(ShopSchemes().size()); }

void RegisterSkinResources(content::DinoSpecies species) {
  auto& library = Engine::Get().System<content::DinoRigLibrary>();
  std::vector<TexturePtr> textures = library.Skins(species);
  // The seed depends only on the index (9001, 16920, 24839 and so on), so a scheme is painted from
  // the same seed on each run.
  for (size_t i = 0; i < ShopSchemes().size(); ++i)
    textures.push_back(MakeSchemeTexture(ShopSchemes()[i], static_cast<uint32_t>(9001 + i * 7919)));
  auto& registry = Engine::Get().System<ResourceRegistry>();
  for (size_t i = 0; i < textures.size(); ++i) {
    const std::string path = SkinResourcePath(static_cast<int>(i));
    TexturePtr texture = textures[i];
    auto material = Material::Create("Skin_" + std::to_string(i), Color::white());
    material->SetMainTexture(texture);
    // The head, legs and tail are plain parts: they take the coat's main colours.
    material->SetColor("_SkinColor", MeanColor(*texture, 0.5f, 1.0f));
    material->SetColor("_BellyColor", MeanColor(*texture, 0.0f, 0.12f));
    // Texture and material share one path and are told apart by their type.
    registry.Add<Texture2D>(path, texture);
    registry.Add<Material>(path, material);
  }
}

void WireSkinRenderer(GameObject* dinosaur, UIDress* dress, DressControl* dresser) {
  if (!dinosaur) return;
  SkinnedMeshRenderer* body = nullptr;
  for (auto* r : dinosaur->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
    auto m = r->sharedMaterial();
    // The length is tested first because size() - 5 would wrap around for a shorter name.
    if (m && m->name.size() >= 5 && m->name.compare(m->name.size() - 5, 5, "-Body") == 0) {
      body = r;
      break;
    }
  }
  // Leaves the panel and the dresser as they were, since nothing has been assigned yet.
  if (!body) {
    Log::Warning("OutDoor panels: the dinosaur has no body renderer for its skins");
    return;
  }
  // The rig names each part colour's material "<species>-<role>": 0 skin, 1 belly.
  SkinTints tints;
  auto endsWith = [](const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
  };
  for (auto* r : dinosaur->GetComponentsInChildren<MeshRenderer>(true)) {
    for (const auto& m : r->sharedMaterials()) {
      if (!m) continue;
      auto& list = endsWith(m->name, "-0") ? tints.skin : endsWith(m->name, "-1") ? tints.belly : tints.skin;
      // Materials of other roles fall through to the skin list above, but are skipped here before
      // anything is added.
      if (!endsWith(m->name, "-0") && !endsWith(m->name, "-1")) continue;
      // Parts can share a material, so each one is listed once however many renderers use it.
      if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
    }
  }
  if (dress) {
    dress->SkinRender = body;
    dress->Tints = tints;
    // Only a controller with the dress-change trigger plays it.
    auto* animator = dinosaur->GetComponentInChildren<Animator>(true);
    dress->IsHaveDressAni = animator && animator->HasParameter("DressChange");
  }
  if (dresser) {
    dresser->SkinRender = body;
    dresser->Tints = tints;
  }
}

}  // namespace panels
