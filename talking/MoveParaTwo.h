#pragma once
// Walks the dinosaur to a spot (the pond, the food), lets it drink or eat there for six
// seconds with its sound and effect, walks it back to its idle spot and turns it to the
// idle facing. Steered every frame, no route.
#include "engine/core/Math.h"
#include "talking/BigActionScene.h"

namespace engine {
class AudioSource;
}

class MoveParaTwo : public BigActionScene {
 public:
  engine::Ref<engine::GameObject> DrinkPos;  // where it drinks, and how it stands there
  engine::Ref<engine::GameObject> IdlePos;   // where it comes back to
  engine::Ref<engine::GameObject> DrinkEffect;  // shown while drinking
  engine::Ref<engine::AudioSource> DrinkAudio;  // plays while drinking
  float moveSpeed = 3;    // units per second
  float rotateSpeed = 2;  // share of the remaining turn per second
  engine::Vector3 TargetPos;   // where it walks to
  engine::Vector3 TargetPos2;  // the Euler angles it turns to
  float playerEgleX = 0, playerEgleY = 0;  // the pitch and yaw it holds while steered
  bool IsPlayerMove = false, IsPlayerBack = false, IsPlayerRotate = false;

  void Awake() override;
  void Start() override { SubscribeToDinosaur(); }
  void Update() override;
  void HandleMoveComplete(engine::Object* sender, int e) override;
  void HideChildItem() override;

  void GoDrink();
  void DrinkOn();
  void DrinkOff();
  void BackToIdle();
  void RotateToIdle();

 private:
  void TurnToward(engine::Transform* t, float fraction, bool withPitch);
};
