#include "content/scenes/SceneKit.h"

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
  GameObject* root = GameObject::Create(name);
  root->transform()->SetPosition(position);
  root->transform()->SetLocalScale({scale, scale, scale});
  Transform* t = root->transform();
  Color dark{color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, 1};
  MakeBox("Body", t, {0, 0.9f, 0}, {1.2f, 0.7f, 0.6f}, color);
  MakeBox("Neck", t, {0.55f, 1.35f, 0}, {0.3f, 0.6f, 0.35f}, color);
  MakeBox("Head", t, {0.8f, 1.7f, 0}, {0.6f, 0.35f, 0.4f}, color);
  MakeSphere("Eye", t, {0.95f, 1.8f, 0.18f}, 0.06f, Color{0.05f, 0.05f, 0.05f, 1});
  MakeBox("Tail", t, {-0.9f, 0.95f, 0}, {0.9f, 0.25f, 0.25f}, dark);
  MakeBox("LeftLeg", t, {0.15f, 0.3f, 0.2f}, {0.22f, 0.6f, 0.22f}, dark);
  MakeBox("RightLeg", t, {-0.2f, 0.3f, -0.2f}, {0.22f, 0.6f, 0.22f}, dark);
  return root;
}

}  // namespace scenekit
