// Material property names, per-renderer copies and property blocks, resources by path.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"

using namespace engine;

// Checks that named properties and shortcut accessors on a material reach the same values, then
// how renderers copy or override a shared material, and how assets registered under a path are
// built once and reused. The first two tests work on a bare Material; the rest create a headless
// engine before touching game objects, resources or the log. In the renderer tests the shared
// material acts as the control: it must still read its original colour or cutoff after a change
// made through a renderer.
TEST(Materials, WellKnownNamesMapToTheShortcuts) {
  Material m("Skin", Color::red());
  EXPECT_EQ(m.GetColor("_Color"), Color::red());
  EXPECT_EQ(m.color(), Color::red());
  EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.5f);
  EXPECT_TRUE(m.HasColor("_EmissionColor"));

  auto tex = std::make_shared<Texture2D>(4, 4);
  m.SetMainTexture(tex);
  EXPECT_EQ(m.GetTexture("_MainTex"), tex);
  // Scrolling the main texture by name and by shortcut is the same value.
  m.SetTextureOffset("_MainTex", {0.25f, 0.5f});
  EXPECT_EQ(m.mainTextureOffset(), (Vector2{0.25f, 0.5f}));
  m.SetMainTextureScale({2, 3});
  EXPECT_EQ(m.GetTextureScale("_MainTex"), (Vector2{2, 3}));
  EXPECT_EQ(m.mainTextureOffset(), (Vector2{0.25f, 0.5f})) << "scale keeps the offset";

  // Unknown names read as defaults and are remembered once set.
  EXPECT_FALSE(m.HasFloat("_Wobble"));
  EXPECT_EQ(m.GetFloat("_Wobble"), 0);
  // A texture scale that was never set reads as one, not zero, unlike an unset float.
  EXPECT_EQ(m.GetTextureScale("_BumpMap"), (Vector2{1, 1}));
  m.SetFloat("_Wobble", 3);
  EXPECT_EQ(m.GetFloat("_Wobble"), 3);
  m.SetColor("_EmissionColor", Color::green());
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color::green());
  EXPECT_EQ(m.color(), Color::red()) << "a named colour leaves the main colour alone";
}

// The queue follows renderMode even though that is a plain field assignment, until SetRenderQueue
// gives an explicit number. That number then wins: Transparent alone yields 3000, and 3100 after
// the override.
TEST(Materials, RenderQueueFollowsTheMode) {
  Material m;
  EXPECT_EQ(m.renderQueue(), 2000);
  m.renderMode = RenderMode::Cutout;
  EXPECT_EQ(m.renderQueue(), 2450);
  m.renderMode = RenderMode::Transparent;
  EXPECT_EQ(m.renderQueue(), 3000);
  m.SetRenderQueue(3100);
  EXPECT_EQ(m.renderQueue(), 3100);
}

TEST(Materials, RendererMaterialIsItsOwnCopy) {
  auto eng = MakeHeadlessEngine();
  auto shared = Material::Create("Body", Color::white());
  auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>(shared);
  auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>(shared);
  EXPECT_EQ(a->sharedMaterial(), shared);
  // Calling material() puts a private copy in a's own slot, so sharedMaterial() returns that copy
  // from here on while b keeps the original.
  a->material()->SetColor(Color::blue());
  EXPECT_NE(a->sharedMaterial(), shared);
  EXPECT_EQ(a->material(), a->material()) << "copied once";
  EXPECT_EQ(shared->color(), Color::white());
  EXPECT_EQ(b->sharedMaterial()->color(), Color::white());

  // materials() copies every slot; a new shared set replaces the copies.
  b->SetSharedMaterials({shared, Material::Create("Eyes")});
  auto& mats = b->materials();
  ASSERT_EQ(mats.size(), 2u);
  mats[1]->SetMainTexture(std::make_shared<Texture2D>(2, 2));
  EXPECT_EQ(b->sharedMaterials()[1]->mainTexture()->width(), 2);
  EXPECT_NE(mats[0], shared);
}

TEST(Materials, PropertyBlocksOverrideWithoutTouchingTheMaterial) {
  auto eng = MakeHeadlessEngine();
  auto shared = Material::Create("Body");
  auto* r = GameObject::Create("A")->AddComponent<MeshRenderer>(shared);
  MaterialPropertyBlock block;
  EXPECT_TRUE(block.isEmpty());
  // SetPropertyBlock replaces the whole block, so fetching the current one first keeps overrides
  // that are already there.
  r->GetPropertyBlock(block);
  block.SetFloat("_Cutoff", 0.75f);
  r->SetPropertyBlock(block);
  EXPECT_TRUE(r->HasPropertyBlock());
  EXPECT_FLOAT_EQ(r->propertyBlock().GetFloat("_Cutoff"), 0.75f);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Cutoff"), 0.5f);
  EXPECT_EQ(r->sharedMaterial(), shared) << "a block does not copy the material";
  block.Clear();
  // Setting an empty block removes the override altogether.
  r->SetPropertyBlock(block);
  EXPECT_FALSE(r->HasPropertyBlock());
}

TEST(ResourcesByPath, FactoriesMakeOnceAndUnknownPathsWarn) {
  auto eng = MakeHeadlessEngine();
  int made = 0;
  Resources::Register<Material>("Skin/Skin_1", [&] {
    ++made;
    return Material::Create("Skin_1", Color::green());
  });
  auto a = Resources::Load<Material>("Skin/Skin_1");
  auto b = Resources::Load<Material>("Skin/Skin_1");
  ASSERT_TRUE(a);
  // Compares pointers: both loads must hand out one instance, not two equal materials.
  EXPECT_EQ(a, b);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(a->color(), Color::green());
  // The same path with another type is another asset.
  EXPECT_EQ(Resources::Load<Texture2D>("Skin/Skin_1"), nullptr);
  EXPECT_EQ(Resources::Load<Material>("Skin/Skin_9"), nullptr);
  EXPECT_TRUE(eng->log().Contains("Skin/Skin_9", LogLevel::Warning));
  // A new engine starts with no registrations.
  eng.reset();
  // The pointers a and b still hold the old material, so a null here shows that the registration
  // went with its engine.
  auto fresh = MakeHeadlessEngine();
  EXPECT_EQ(Resources::Load<Material>("Skin/Skin_1"), nullptr);
}
