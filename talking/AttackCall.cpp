#include "talking/AttackCall.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace engine;

void AttackCall::ShowAttackEffect() {
  if (!Effect.build) return;
  const Transform* at = EffectPos ? EffectPos->transform() : transform();
  GameObject* copy = Instantiate(Effect, at->position(), at->rotation());
  Destroy(copy, 3);
}
