/*
 * Builds a scene with one dinosaur per species, laid out on a grid and scaled to one shared hip
 * height, plus the ground, camera and sun that frame them. The scene registry calls
 * BuildRigGallery through a lambda that drops the returned list, while a direct caller gets each
 * species paired with its object. Everything is created between BeginConstruction and
 * EndConstruction, so an early return added in between must still close that bracket.
 */
#include "content/rigs/RigGallery.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace content {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kSpacing = 5.0f;
constexpr float kRowDepth = 7.0f;
constexpr int kPerRow = 5;
constexpr float kShownHipHeight = 1.3f;
}  // namespace

void RegisterRigGalleryScene(engine::Engine& engine) {
  engine.scenes().Register("RigGallery", [](engine::Engine& e) { BuildRigGallery(e); });
}

Color GalleryBackground() { return Color(0.78f, 0.88f, 0.98f); }

std::vector<GalleryEntry> BuildRigGallery(engine::Engine& engine) {
  engine.BeginConstruction();
  std::vector<GalleryEntry> out;
  const int count = static_cast<int>(std::size(kAllSpecies));
  const float width = kSpacing * (kPerRow - 1);
  // The index gives column and row: i = 7 is column 2 of row 1, so x = -10 + 2 * 5 = 0 and z = 7.
  for (int i = 0; i < count; ++i) {
    DinoSpecies s = kAllSpecies[i];
    DinoBuildSettings settings;
    settings.name = std::string("Gallery_") + Info(s).displayName;
    // Two rows, facing +X: the camera looks along +Z and sees each one's left side,
    // head to the right.
    settings.position = {-width / 2 + (i % kPerRow) * kSpacing, 0, (i / kPerRow) * kRowDepth};
    settings.rotation = Quaternion::Euler(0, 90, 0);
    engine::GameObject* dino = BuildDinosaur(s, settings);
    // Uniform scale keeps the proportions: a hip height of 2.6 gives 0.5, and one of 0.65 gives 2.
    float scale = kShownHipHeight / Info(s).hipHeight;
    dino->transform()->SetLocalScale({scale, scale, scale});
    out.push_back({s, dino});
  }
  auto* ground = engine::CreatePrimitive(engine::PrimitiveType::Cube, "Ground", nullptr, Color(0.45f, 0.62f, 0.3f));
  ground->transform()->SetLocalScale({width + 10, 0.2f, kRowDepth * 2 + 4});
  // The rows stand at z 0 and 7, so 3.5 centres the ground between them.
  ground->transform()->SetPosition({0, -0.1f, kRowDepth / 2});

  auto* camGo = engine::GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 7.5f, -19});
  camGo->transform()->SetEulerAngles({17, 0, 0});
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = GalleryBackground();
  cam->fieldOfView = 40;
  auto* sun = engine::GameObject::Create("Sun");
  sun->transform()->SetEulerAngles({40, -30, 0});
  sun->AddComponent<engine::Light>();
  engine.EndConstruction();
  return out;
}

}  // namespace content
