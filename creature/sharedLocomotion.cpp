// The AI never moves a body itself: these turn a decision into the animator's gait
// parameters ("Move", "Idle", "Attack", "Pitch", "Turn"), and the animations carry the
// body. Bands are inclusive ranges of rndMove, which the AI redraws every 101 frames,
// so a creature keeps one variant of an action for that long.
#include <algorithm>
#include <cmath>

#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

void shared::SetPitchTowards(const Vector3& from) {
  Vector3 v = from - vectorTGT;
  float len = v.magnitude();
  v = len <= 1e-5f ? Vector3::zero() : v / len;
  // Angle from straight up: 0 when the target lies straight below, 180 straight above.
  float lengths = v.magnitude() * Vector3::up().magnitude();
  float a = lengths < 1e-15f ? 0 : Vector3::Angle(Vector3::up(), v);
  // Maps the angle 0 to 180 onto pitch 1 to -1: a level target gives 90 and pitch 0, and an angle
  // of 45 gives 0.5. SetPitch drops the value unless the creature flies or swims.
  SetPitch(std::clamp((a - 90) / -90, -1.0f, 1.0f));
}

// Closes a fraction of the gap on each call instead of jumping: from 0 towards 1 at rate 0.1, Turn
// becomes 0.1, then 0.19. Clamping the rate to 1 prevents overshoot.
void shared::Turn(float goal, float rate) {
  float turn = GetTurn();
  SetTurn(turn + std::clamp(rate, 0.0f, 1.0f) * Mathf::DeltaAngle(turn, goal));
}

// Eases Turn towards a goal picked from delta. Callers set Move first, because "target" and
// "forward" may replace it with -10 or 10 when delta is large. An unlisted word such as "reset"
// matches no branch, so the goal stays 0 and Turn relaxes.
void shared::anmTowardsTarget(const std::string& dir) {
  float d = delta;
  float g = 0;
  float t = ang_t;
  if (dir == "target") {
    if (d > 45) SetMove(-10);
    else if (d < -45) SetMove(10);
    g = d > 45 ? 1 : (d < -45 ? -1 : 0);
  } else if (dir == "forward") {
    if (!OnLevitation) {
      if (d > 90) SetMove(-10);
      else if (d < -90) SetMove(10);
    }
    g = d > 15 ? 1 : (d < -15 ? -1 : 0);
  } else if (dir == "backward") {
    g = d > 165 ? 1 : (d < -165 ? -1 : 0);
  } else if (dir == "strafe") {
    // Keeps the target at about 85-90 degrees on either hand.
    if (d > 0) g = d < 85 ? -1 : (d > 90 ? 1 : 0);
    else g = d > -85 ? 1 : (d < -90 ? -1 : 0);
  } else if (dir == "forwardFast") {
    // There is no dead band here: a delta of 0.4 gives goal 0.4, and one degree or more gives the
    // full goal. Turn eases at half rate while the body is also rotated directly below.
    g = std::clamp(d, -1.0f, 1.0f);
    t = ang_t / 2;
    Transform* tr = transform();
    Vector3 e = tr->rotation().eulerAngles();
    float goalYaw = direction.eulerAngles().y;
    // Closes a tenth of the yaw gap per call by the short way round, so 350 towards 10 moves by 2
    // degrees; the other two angles are kept.
    tr->SetRotation(Quaternion::Euler(e.x, e.y + 0.1f * Mathf::DeltaAngle(e.y, goalYaw), e.z));
  }
  Turn(g, t);
}

void shared::anmStop() {
  SetAttack(false);
  SetMove(0);
  SetIdle(0);
  anmTowardsTarget("reset");
}

void shared::anmRun(int rndMove) {
  SetAttack(false);
  if (CanFly || CanSwim) SetPitchTowards(fixedHeadPos);
  SetMove(2);
  SetIdle(In(rndMove, 96, 99) ? 1 : 0);
  anmTowardsTarget("forward");
}

// rndMove picks the variant for a creature that is not airborne: 1 plays an idle, 20 stands still,
// 50 walks, 98 walks with Idle 1. Values outside the bands also end in anmIdles.
void shared::anmWalk(int rndMove, int rndIdle, int idle1, int idle2, int idle3, int idle4) {
  SetAttack(false);
  if (CanFly || CanSwim) SetPitchTowards(fixedHeadPos);
  if (CanFly && !IsOnGround) {
    SetMove(1);
    SetIdle(In(rndMove, 96, 99) ? 1 : 0);
    anmTowardsTarget("forward");
    return;
  }
  if (In(rndMove, 98, 99)) {
    SetMove(1);
    SetIdle(1);
    anmTowardsTarget("forward");
  } else if (In(rndMove, 41, 97)) {
    SetMove(1);
    SetIdle(0);
    anmTowardsTarget("forward");
  } else if (In(rndMove, 3, 40)) {
    SetMove(0);
    SetIdle(0);
    anmTowardsTarget("reset");
  } else {
    anmIdles(rndIdle, idle1, idle2, idle3, idle4);
  }
}

void shared::anmIdles(int rndIdle, int idle1, int idle2, int idle3, int idle4) {
  SetAttack(false);
  SetMove(0);
  SetIdle(rndIdle == 2 ? idle2 : rndIdle == 3 ? idle3 : rndIdle == 4 ? idle4 : idle1);
  anmTowardsTarget("reset");
}

void shared::anmEat(int rndMove, int eat, int rndIdle, int idle1, int idle2, int idle3, int idle4) {
  SetAttack(false);
  if (CanSwim) SetPitchTowards(fixedHeadPos);
  SetMove(0);
  // Off the ground nothing is eaten: Turn eases to 0, pitch is held at 0.25, and the method
  // returns before the vitals change.
  if (CanFly && !IsOnGround) {
    anmTowardsTarget("reset");
    SetPitch(0.25f);
    return;
  }
  if (In(rndMove, 41, 99)) {
    SetIdle(eat);
    Food += 0.05f;
    if (Water < 25) Water += 0.05f;
    if (Health < 25) {
      Health += 0.05f;
      SetBlood();
    }
  } else if (In(rndMove, 11, 40)) {
    SetIdle(0);
  } else {
    anmIdles(rndIdle, idle1, idle2, idle3, idle4);
  }
  // Comes last, since a delta beyond 45 must replace the Move 0 set above with -10 or 10.
  anmTowardsTarget("target");
}

void shared::anmDrink(int drink) {
  SetAttack(false);
  SetMove(0);
  if (CanFly && !IsOnGround) {
    anmTowardsTarget("reset");
    SetPitch(0.25f);
    return;
  }
  SetIdle(drink);
  anmTowardsTarget("target");
  if (Health < 25) {
    Health += 0.05f;
    SetBlood();
  }
  Water += 0.05f;
}

void shared::anmSleep(int sleep) {
  SetAttack(false);
  SetMove(0);
  if (CanFly && !IsOnGround) {
    SetPitch(0.25f);
    anmTowardsTarget("reset");
    return;
  }
  // Once seated, the member rndMove decides: 91 to 95 asks for sleep, 96 to 99 for Idle 1, and the
  // rest stay at 0. From any other state sleep is requested at once.
  if (anm && anm->GetCurrentAnimatorStateInfo(0).IsName(specie + "|SitIdle")) {
    SetIdle(In(rndMove, 96, 99) ? 1 : In(rndMove, 91, 95) ? sleep : 0);
  } else {
    SetIdle(sleep);
  }
  anmTowardsTarget("reset");
  // Fatigue is a reserve that rest fills and Update drains, so higher means more rested; Update
  // caps it at 100.
  Fatigue += 0.01f;
  if (Health < 100) {
    Health += 0.05f;
    SetBlood();
  }
}

void shared::anmTimeOut(int rndMove) {
  SetAttack(false);
  SetIdle(0);
  if (CanSwim) {
    SetPitchTowards(fixedHeadPos);
    SetMove(-1);
    anmTowardsTarget("forward");
    return;
  }
  if (In(rndMove, 76, 99)) {
    SetMove(2);
    anmTowardsTarget("backward");
  } else if (In(rndMove, 26, 75)) {
    SetMove(2);
    anmTowardsTarget("strafe");
  } else {
    SetMove(-1);
    anmTowardsTarget("forward");
  }
}

namespace {
// Checks for the parameter by name, whereas SetAttack relies on CanAttack, which Start sets when
// "Attack" comes first in the controller.
void Strike(Animator* anm, bool on) {
  if (anm && anm->HasParameter("Attack")) anm->SetBool("Attack", on);
}
}  // namespace

void shared::anmMeleeFight(int rndMove) {
  SetIdle(0);
  if (CanSwim) {
    SetPitchTowards(fixedHeadPos);
    if (In(rndMove, 76, 99)) {
      SetMove(0);
      Strike(anm.get(), false);
      anmTowardsTarget("strafe");
    } else {
      SetMove(1);
      Strike(anm.get(), true);
      anmTowardsTarget("forwardFast");
    }
    return;
  }
  // Out of the water Attack stays on in all four bands, and rndMove changes just the footwork.
  // Swimmers above drop it in 76 to 99.
  Strike(anm.get(), true);
  if (In(rndMove, 76, 99)) {
    SetMove(0);
    anmTowardsTarget("forward");
  } else if (In(rndMove, 51, 75)) {
    SetMove(1);
    anmTowardsTarget("strafe");
  } else if (In(rndMove, 26, 50)) {
    SetMove(1);
    anmTowardsTarget("forward");
  } else {
    SetMove(-1);
    anmTowardsTarget("forwardFast");
  }
}

void shared::anmRangeFight(int rndMove) {
  if (CanSwim) SetPitchTowards(fixedHeadPos);
  SetMove(2);
  SetIdle(0);
  if (CanSwim) {
    Strike(anm.get(), true);
    anmTowardsTarget("forwardFast");
  } else if (In(rndMove, 51, 99)) {
    Strike(anm.get(), true);
    anmTowardsTarget("forward");
  } else {
    Strike(anm.get(), false);
    anmTowardsTarget("strafe");
  }
}

void shared::anmProvoke(int rndMove, int rndIdle, int idle1, int idle2, int idle3, int idle4) {
  SetAttack(false);
  if (CanFly || CanSwim) SetPitchTowards(fixedHeadPos);
  if (In(rndMove, 0, 9)) {
    SetMove(2);
    SetIdle(1);
    anmTowardsTarget("strafe");
  } else if (In(rndMove, 10, 19)) {
    SetMove(2);
    SetIdle(0);
    anmTowardsTarget("strafe");
  } else if (In(rndMove, 20, 74)) {
    SetMove(2);
    SetIdle(1);
    anmTowardsTarget("forward");
  } else {
    anmIdles(rndIdle, idle1, idle2, idle3, idle4);
  }
}

void shared::anmAirFight(int rndMove) {
  SetPitchTowards(fixedHeadPos);
  SetIdle(0);
  if (In(rndMove, 91, 99)) {
    SetMove(-10);
    Strike(anm.get(), false);
  } else if (In(rndMove, 81, 90)) {
    SetMove(10);
    Strike(anm.get(), false);
  } else {
    SetMove(1);
    Strike(anm.get(), true);
  }
  // "forwardFast" does not write Move, so the -10, 10 or 1 chosen above survives.
  anmTowardsTarget("forwardFast");
}

void shared::anmAirStrike(int /*rndMove*/) {
  Strike(anm.get(), false);
  SetPitchTowards(transform()->position());
  SetIdle(0);
  SetMove(IsOnGround ? 2 : 1);
  anmTowardsTarget("forwardFast");
}
