/*
 * Chooses a variant on state entry and registers the behaviour under its name.
 */
#include "talking/RandomBehaviour.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

void RandomBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  if (Range <= 0) return;
  int r = engine::Random::Range(0, Range);
  // Moves a repeated draw on by one, wrapping round: with Range 3, a second 2 becomes 0. With
  // Range 1 the result stays 0.
  if (r == BeforeId) r = r + 1 >= Range ? 0 : r + 1;
  CurrentId = BeforeId = r;
  animator.SetInteger(Parameter, r);
}

void RegisterTalkingStateBehaviours(engine::Engine& engine) {
  engine.System<engine::AnimationSystem>().behaviours().Register(
      "RandomBehaviour", [](const engine::StateBehaviourParams& params) {
        // A new object per call keeps each BeforeId separate.
        auto b = std::make_unique<RandomBehaviour>();
        b->Parameter = params.GetString("Parameter", "PrologueType");
        b->Range = params.GetInt("Range", 0);
        return b;
      });
}
