#pragma once
// The dinosaur's walk-in when the scene starts: along the route to its spot, roaring at
// waypoint 8. Answers only the entry code -1, and only when not already walking in.
#include "engine/core/Object.h"
#include "talking/BigActionScene.h"

namespace engine {
class Animator;
}

class MoveCarPrologue : public BigActionScene {
 public:
  engine::Ref<engine::GameObject> PlayerPos;
  engine::Ref<engine::Animator> animator;  // the dinosaur's; found on PlayerTrans when empty
  ClipPtr EnterGameAudio, RoarAudio;
  engine::Ref<engine::TweenPath> Path;
  float MoveTime = 10;

  MoveCarPrologue() { CurrentAniType = -1; }
  // The entry is raised from the dinosaur's own start, so listen from creation on.
  void Awake() override;
  void HandleMoveComplete(engine::Object* sender, int e) override;
  // Entrances are not big actions: nothing to hand back.
  void HideChildItem() override { IsMove = false; }
  bool HandsBack() const override { return false; }

  virtual void OnPointChanged(int point);
  virtual void PathEnd();

 protected:
  void Roar();
};

// The same walk-in for the pachycephalosaur's scene content.
class MovePachyPrologue : public MoveCarPrologue {};
