#pragma once
// A state behaviour that picks a random variant when its state is entered, never the
// same one twice in a row, and hands it to the controller through an integer parameter
// ("PrologueType": which entry performance plays).
#include <string>

#include "engine/animation/StateMachineBehaviour.h"

namespace engine {
class Engine;
}

class RandomBehaviour : public engine::StateMachineBehaviour {
 public:
  std::string Parameter = "PrologueType";
  int Range = 0;
  int BeforeId = -1;
  int CurrentId = 0;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
};

// Makes the talking scene's state behaviours known to the engine's animators.
void RegisterTalkingStateBehaviours(engine::Engine& engine);
