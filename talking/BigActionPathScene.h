#pragma once
// A big action in which the whole dinosaur follows a designed route (a waypoint path
// on the scene), with cues at chosen waypoints. The members differ only in what they
// do when they start, how the route moves, the cues and the end; the way they start
// and stop is common:
//   - their own code while idle starts the performance (and is ignored while running);
//   - -1 (the scene's entry) while running stops it and its route;
//   - another big action in 1..StopRangeMax() while running stops it, kills the route
//     and puts the dinosaur back at its idle spot: the new action takes over;
//   - any other code (a touch reaction) while running only clears the running flag; the
//     dinosaur finishes the route.
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "talking/BigActionScene.h"

class BigActionPathScene : public BigActionScene {
 public:
  void Start() override { SubscribeToDinosaur(); }
  void HandleMoveComplete(engine::Object* sender, int e) override;

  // Waypoint `point` of the running route was reached (0 at its start).
  virtual void OnPointChanged(int point) { (void)point; }
  // The first route is done.
  virtual void PathOneEnd() = 0;

  engine::TweenHandle pathTween() const { return pathTween_; }

 protected:
  struct RouteStyle {
    engine::EaseType ease = engine::EaseType::Linear;
    float delay = 1.5f;
    bool upright = true;  // turn only about the vertical
  };
  // The member's own start step (bools, sounds); the route starts right after it.
  virtual void BeginPerformance() = 0;
  virtual RouteStyle Style() const { return {}; }
  virtual int StopRangeMax() const { return 3; }

  // Moves PlayerTrans along `path` over `seconds`, calling OnPointChanged and then `end`.
  void StartRoute(engine::TweenPath* path, float seconds, float delay, std::function<void()> end);
  void PauseRoute() const;
  void ResumeRoute() const;

 private:
  engine::TweenHandle pathTween_;
};
