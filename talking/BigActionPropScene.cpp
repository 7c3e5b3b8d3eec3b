#include "talking/BigActionPropScene.h"

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "talking/PlayerAniController.h"

using namespace engine;

void BigActionPropScene::Start() {
  if (!playerControl) {
    for (GameObject* go : Engine::Get().objects())
      if (auto* p = go ? go->GetComponent<PlayerAniController>() : nullptr) {
        playerControl = p;
        break;
      }
  }
  if (GameObject* cam = CameraObject()) {
    cameraStartPos_ = cam->transform()->position();
    cameraStartRot_ = cam->transform()->rotation();
    haveCameraPose_ = true;
  }
  SubscribeToDinosaur();
}

GameObject* BigActionPropScene::CameraObject() const {
  Camera* cam = Camera::main();
  return cam ? cam->gameObject() : nullptr;
}

void BigActionPropScene::ShowItem(bool play) {
  if (ChildItem) ChildItem->SetActive(true);
  if (play && ChildAni) ChildAni->SetTrigger("Play");
}

void BigActionPropScene::HideItem() {
  if (ChildItem) ChildItem->SetActive(false);
}

bool BigActionPropScene::ItemShown() const { return ChildItem && ChildItem->activeSelf(); }

void BigActionPropScene::RestoreCamera(bool withRotation) {
  GameObject* cam = CameraObject();
  if (!cam || !haveCameraPose_) return;
  TweenSystem::Current().Kill(cam);
  cam->transform()->SetPosition(cameraStartPos_);
  if (withRotation) cam->transform()->SetRotation(cameraStartRot_);
}
