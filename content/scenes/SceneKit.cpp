#include "content/scenes/SceneKit.h"

#include "content/rigs/DinoRig.h"
#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace scenekit {

Camera* MakeMainCamera(Vector3 position, Vector3 target, float fieldOfView) {
  GameObject* go = GameObject::Create("Main Camera");
  go->SetTag("MainCamera");
  go->transform()->SetPosition(position);
  go->transform()->LookAt(target);
  auto* cam = go->AddComponent<Camera>();
  cam->fieldOfView = fieldOfView;
  return cam;
}

GameObject* MakeSun(Vector3 eulerAngles) {
  GameObject* go = GameObject::Create("Directional Light");
  go->transform()->SetEulerAngles(eulerAngles);
  go->AddComponent<Light>();
  return go;
}

static GameObject* MakeSolid(const std::string& name, Transform* parent, Vector3 localPosition, MeshPtr mesh,
                             Color color) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(localPosition);
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(Material::Create(name, color));
  return go;
}

GameObject* MakeBox(const std::string& name, Transform* parent, Vector3 localPosition, Vector3 size, Color color) {
  return MakeSolid(name, parent, localPosition, Mesh::CreateBox(size), color);
}

GameObject* MakeSphere(const std::string& name, Transform* parent, Vector3 localPosition, float radius,
                       Color color) {
  return MakeSolid(name, parent, localPosition, Mesh::CreateSphere(radius), color);
}

GameObject* MakeToyDinosaur(const std::string& name, Vector3 position, float scale, Color color) {
  // The real skinned dinosaur, so the menus and loading screens show the same animal the
  // player meets: the species whose coat is nearest the asked colour, breathing in place.
  content::DinoSpecies species = content::DinoSpecies::Tyrannosaurus;
  float nearest = 1e9f;
  for (content::DinoSpecies s : content::kAllSpecies) {
    const Color c = content::Info(s).skin;
    float d = (c.r - color.r) * (c.r - color.r) + (c.g - color.g) * (c.g - color.g) +
              (c.b - color.b) * (c.b - color.b);
    if (d < nearest) nearest = d, species = s;
  }
  content::DinoBuildSettings settings;
  settings.name = name;
  settings.position = position;
  // Facing +X, turned a little toward the screens' cameras so its face shows.
  settings.rotation = Quaternion::Euler({0, 115, 0});
  GameObject* root = content::BuildDinosaur(species, settings);
  // The screens move it themselves; its clips must not walk it off.
  if (auto* animator = root->GetComponent<Animator>()) animator->applyRootMotion = false;
  // As tall as the old toy (about 1.9 of `scale`), standing where it was asked to.
  Bounds box;
  bool any = false;
  for (auto* r : root->GetComponentsInChildren<SkinnedMeshRenderer>()) {
    if (r->gameObject()->name() != "body_part") continue;
    Bounds b = r->bounds();
    if (any) box.Encapsulate(b);
    else box = b, any = true;
  }
  if (any && box.size().y > 1e-3f) {
    float k = 1.9f * scale / box.size().y;
    root->transform()->SetLocalScale({k, k, k});
  }
  return root;
}

}  // namespace scenekit
