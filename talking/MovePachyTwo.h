#pragma once
// Charges three boxes one after the other and breaks them, then runs back to the start
// spot. Steered every frame: each step moves a share of the remaining way (speed times
// the frame time), so it slows as it closes in.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "talking/BigActionScene.h"

class MovePachyTwo : public BigActionScene {
 public:
  std::vector<engine::Ref<engine::GameObject>> BoxPos;  // the three spots
  engine::Prefab BoxPrefab;
  std::vector<engine::Ref<engine::GameObject>> Boxes;   // spawned this run
  float speed = 1;
  // DelayTime (shared, 2): seconds before the first charge.
  engine::Vector3 SetVec, SetVec2;
  bool CanMove = false;
  int Step = 0;
  // How close to a box the charge counts as a hit, and to the start spot as home.
  float AttackDistance = 33;
  float HomeDistance = 2;

  MovePachyTwo() { CurrentAniType = 2; }
  void Awake() override;
  void Start() override { SubscribeToDinosaur(); }
  void Update() override;
  void HandleMoveComplete(engine::Object* sender, int e) override;
  void HideChildItem() override;
  void AllowMove() { CanMove = true; }
  void MoveEnd();

 private:
  void ClearBoxes();
};
