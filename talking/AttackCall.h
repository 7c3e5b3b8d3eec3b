#pragma once
// Called from the animation content at the moment of a hit: a copy of the hit effect at
// its spot, gone three seconds later.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

class AttackCall : public engine::Behaviour {
 public:
  engine::Prefab Effect;
  engine::Ref<engine::GameObject> EffectPos;

  void Awake() override { Expose("ShowAttackEffect", &AttackCall::ShowAttackEffect); }
  void ShowAttackEffect();
};
