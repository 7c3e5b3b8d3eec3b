#include "talking/BigActionPathScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

void BigActionPathScene::HandleMoveComplete(Object*, int e) {
  if (e == -1) {
    if (!IsMove) return;
    IsMove = false;
    StopRoutines();
    // Only our own route: an entrance performance may have started its walk-in on the
    // dinosaur in this same raise.
    TweenSystem::Current().Kill(pathTween_);
    return;
  }
  if (e == CurrentAniType) {
    if (IsMove) return;
    BeginPerformance();
    IsMove = true;
    KillPlayerTweens();
    ResetPlayerIdlePos();
    StartRoute(Path_1.get(), MoveTime1, Style().delay, [this] { PathOneEnd(); });
    return;
  }
  if (!IsMove) return;
  IsMove = false;
  StopRoutines();
  if (e > 0 && e <= StopRangeMax()) {
    KillPlayerTweens();
    ResetPlayerIdlePos();
  } else {
    // A cue that paused the route would have resumed it from a scheduled call that is
    // now cancelled; the dinosaur must still finish the route rather than freeze.
    ResumeRoute();
  }
}

void BigActionPathScene::StartRoute(TweenPath* path, float seconds, float delay, std::function<void()> end) {
  if (!PlayerTrans) {
    Log::Warning("BigAction " + gameObject()->name() + ": nothing to move");
    return;
  }
  if (!path || path->nodes.size() < 2) {
    Log::Warning("BigAction " + gameObject()->name() + ": the route has fewer than two waypoints");
    return;
  }
  RouteStyle style = Style();
  TweenSettings s;
  s.duration = seconds;
  s.ease = style.ease;
  s.delay = delay;
  s.orientToPath = true;
  s.lookAhead = 0.1f;
  s.lockRotation = style.upright ? (kLockX | kLockZ) : kLockNone;
  s.autoRelease = true;
  Ref<BigActionScene> self(this);
  s.onWaypointChange = [self, this](int point) {
    if (self) OnPointChanged(point);
  };
  s.onComplete = Guard(std::move(end));
  pathTween_ = TweenSystem::Current().MovePath(PlayerTrans.get(), path->nodes, s);
}

void BigActionPathScene::PauseRoute() const { TweenSystem::Current().Pause(pathTween_); }
void BigActionPathScene::ResumeRoute() const { TweenSystem::Current().Resume(pathTween_); }
