#pragma once
// A box the charging dinosaur breaks: when a collider tagged "Player" enters it, the
// whole box goes (mesh hidden, body made kinematic, its colliders off) and its broken
// pieces show, with the crash played through the dinosaur.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioClip;
class GameObject;
}
class PlayerAniController;

class BoxTriggerControl : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> BreakObj;  // the broken pieces, hidden until then
  std::shared_ptr<engine::AudioClip> BreakClip;
  engine::Ref<PlayerAniController> playerControl;  // found by type when empty

  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
  bool broken() const { return broken_; }

 private:
  bool broken_ = false;
};
