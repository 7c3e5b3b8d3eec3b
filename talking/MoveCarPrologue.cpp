/*
 * Moves the dinosaur along a tweened route on entry code -1, with IsMove barring a second start
 * until PathEnd or HideChildItem clears it. The tween reports each waypoint back, which sets off
 * the roar on the way.
 */
#include "talking/MoveCarPrologue.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenSystem.h"
#include "talking/PlayerAniController.h"

using namespace engine;

void MoveCarPrologue::Awake() {
  if (!animator && PlayerTrans) animator = PlayerTrans->GetComponent<Animator>();
  SubscribeToDinosaur();
}

void MoveCarPrologue::HandleMoveComplete(Object*, int e) {
  if (e != -1 || IsMove) return;
  // Checked before IsMove is set, so an entry that fails here can be asked for again.
  if (!PlayerTrans || !Path || Path->nodes.size() < 2) {
    Log::Warning("Entrance " + gameObject()->name() + ": no route or nothing to move");
    return;
  }
  IsMove = true;
  PlayAudio(EnterGameAudio);
  // A tween still moving the dinosaur would pull against the new route.
  KillPlayerTweens();
  TweenSettings s;
  s.duration = MoveTime;
  s.delay = 0;
  s.orientToPath = true;
  s.lookAhead = 0.1f;
  // The tween may still be running when this component is gone; the callback tests this reference
  // before it calls in.
  Ref<BigActionScene> self(this);
  s.onWaypointChange = [self, this](int point) {
    if (self) OnPointChanged(point);
  };
  s.onComplete = Guard([this] { PathEnd(); });
  TweenSystem::Current().MovePath(PlayerTrans.get(), Path->nodes, s);
}

void MoveCarPrologue::Roar() {
  PlayAudio(RoarAudio);
  if (animator) animator->SetTrigger("EnterRoar");
}

void MoveCarPrologue::OnPointChanged(int point) {
  if (point == 8) Roar();
}

void MoveCarPrologue::PathEnd() { IsMove = false; }
