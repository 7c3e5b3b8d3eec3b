#pragma once
// What every big-action performance of the talking scene shares: the dinosaur it plays
// on, the action number it answers, its sounds and routes, and the hand-back to the
// dinosaur (its advertisement step) when it ends.
//
// A performance listens to the dinosaur's MoveComplete: the code is -1 when the scene's
// entry begins, the action number when a big action starts, 6..12 for touch reactions.
// Whoever starts an action parks the others, so every performance stops itself on codes
// that are not its own.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioClip;
class Animator;
class GameObject;
class TweenPath;
}  // namespace engine
class PlayerAniController;

class BigActionScene : public engine::Behaviour {
 public:
  using ClipPtr = std::shared_ptr<engine::AudioClip>;

  engine::Ref<PlayerAniController> playerControl;
  engine::Ref<engine::GameObject> PlayerTrans;  // moved: the dinosaur's root
  engine::Ref<engine::GameObject> StartPos;     // its rotation is the facing after the route
  int CurrentAniType = 4;
  ClipPtr Audio_1, Audio_2, Audio_3, Audio_4;
  // Sounds started together, each after its own delay in seconds (ClipTimes[i] for
  // Clips[i]; a missing delay is 0).
  std::vector<ClipPtr> Clips;
  std::vector<float> ClipTimes;
  bool IsMove = false;
  engine::Ref<engine::TweenPath> Path_1, Path_2;
  float MoveTime1 = 10, MoveTime2 = 10;
  float DelayTime = 2, DelayTime2 = 2;

  void OnDestroy() override;

  virtual void HandleMoveComplete(engine::Object* sender, int e) = 0;
  // Ends the performance and hands back to the dinosaur.
  virtual void HideChildItem();
  // Whether this performance calls the dinosaur's advertisement step itself when it
  // ends, so nobody else must do it for its action.
  virtual bool HandsBack() const { return true; }

  // True while a performance on `dinosaur` answers `action` and hands back at its end.
  static bool IsOwnedAction(const PlayerAniController* dinosaur, int action);
  // How many times this performance handed back to the dinosaur.
  int handBacks() const { return handBacks_; }

 protected:
  void SubscribeToDinosaur();
  void UnsubscribeFromDinosaur();
  engine::Animator* DinoAnimator() const;
  void SetBool(const std::string& name, bool value) const;
  void SetTrigger(const std::string& name) const;
  // Through the dinosaur's sound rule: a clip that already plays is not restarted.
  void PlayAudio(const ClipPtr& clip) const;
  // Set as the dinosaur's clip and played from the start, whatever plays.
  void PlayStraight(const ClipPtr& clip) const;
  void StartClipsByDelay(bool straight);
  // Routines and scheduled calls of this performance.
  void StopRoutines();
  void KillPlayerTweens() const;
  void ResetPlayerIdlePos() const;
  // Turns PlayerTrans to StartPos's rotation over `seconds`, then runs `then` (not when
  // the turn is killed, nor when this performance is gone by then).
  void TurnToStartPos(float seconds, std::function<void()> then);
  // Runs `fn` later only while this performance still exists (tween callbacks outlive
  // their caller otherwise).
  std::function<void()> Guard(std::function<void()> fn);

 private:
  engine::Coroutine ClipAfter(float seconds, ClipPtr clip, bool straight);
  bool subscribed_ = false;
  int handBacks_ = 0;
};
