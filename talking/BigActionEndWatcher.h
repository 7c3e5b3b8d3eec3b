#pragma once
// Tells the talking dinosaur when one of its big actions has played to its end, as the
// big-action path scenes do for the actions they drive, so the advertisement step runs
// after actions that have no path scene too. Actions that a performance in the scene
// answers and hands back for are skipped.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}
class PlayerAniController;

class BigActionEndWatcher : public engine::Behaviour {
 public:
  engine::Ref<PlayerAniController> dinosaur;
  engine::Ref<engine::Animator> animator;

  void Start() override;
  void LateUpdate() override;
  int endsSeen() const { return ends_; }

 private:
  bool wasBig_ = false;
  int ends_ = 0;
};
