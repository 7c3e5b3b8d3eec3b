/*
 * Walks the dinosaur to a drinking spot, lets it drink, walks it back and turns it to its resting
 * angles, steering from Update. The flags IsPlayerMove, IsPlayerBack and IsPlayerRotate pick the
 * phase; while it drinks none is set, and named timers carry the sequence on. TargetPos and
 * TargetPos2 are shared by the phases, so a phase must fill in what it needs before Update uses
 * it. HideChildItem is the common way out and resets the flags, the effect and the animator.
 */
#include "talking/MoveParaTwo.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "talking/PlayerAniController.h"

using namespace engine;

namespace {
// Distance that counts as arrived, so that arrival does not hang on an exact float match.
constexpr float kArrive = 0.1f;
}

void MoveParaTwo::Awake() {
  Expose("GoDrink", &MoveParaTwo::GoDrink);
  Expose("DrinkOn", &MoveParaTwo::DrinkOn);
  Expose("DrinkOff", &MoveParaTwo::DrinkOff);
  Expose("BackToIdle", &MoveParaTwo::BackToIdle);
}

void MoveParaTwo::HandleMoveComplete(Object*, int e) {
  if (e == CurrentAniType) {
    if (IsMove) return;
    IsMove = true;
    // The walk steers the dinosaur itself: a route still running from another action
    // (the charge) would drag it along its path until that ends.
    KillPlayerTweens();
    // The box charge ends on the same flag and leaves it set: a meal that started with
    // it still on would turn for home the moment it began to eat.
    SetBool("Action2_End", false);
    StartClipsByDelay(false);
    Invoke("GoDrink", 0.3f);
    return;
  }
  if (IsMove) HideChildItem();
}

void MoveParaTwo::GoDrink() {
  // With no drinking spot there is nowhere to walk, so the action ends at once.
  if (!DrinkPos) {
    HideChildItem();
    return;
  }
  TargetPos = DrinkPos->transform()->position();
  TargetPos2 = DrinkPos->transform()->eulerAngles();
  IsPlayerMove = true;
  rotateSpeed = 1;
}

// Turns by a share of the shorter way round to TargetPos2: from 350 to 10 degrees the difference
// is +20, so a fraction of 0.5 gives 360, not 180. With pitch, the roll is also levelled to 0.
void MoveParaTwo::TurnToward(Transform* t, float fraction, bool withPitch) {
  Vector3 e = t->eulerAngles();
  playerEgleY = e.y + Mathf::DeltaAngle(e.y, TargetPos2.y) * fraction;
  playerEgleX = withPitch ? e.x + Mathf::DeltaAngle(e.x, TargetPos2.x) * fraction : e.x;
  t->SetRotation(Quaternion::Euler(playerEgleX, playerEgleY, withPitch ? 0.0f : e.z));
}

void MoveParaTwo::Update() {
  if (!PlayerTrans) return;
  Transform* t = PlayerTrans->transform();
  const float dt = Time::deltaTime();
  // Without the clamp a long frame would swing the turn past its target.
  const float fraction = std::clamp(rotateSpeed * dt, 0.0f, 1.0f);
  if (IsPlayerMove) {
    t->SetPosition(Vector3::MoveTowards(t->position(), TargetPos, moveSpeed * dt));
    TurnToward(t, fraction, true);
    if (Vector3::Distance(t->position(), TargetPos) < kArrive) {
      // Cleared first so that the arrival is handled once. From here the effect and sound run from
      // 0 to 2 s and again from 4 s, until BackToIdle stops them at 6 s.
      IsPlayerMove = false;
      SetBool("Action2_Drink", true);
      DrinkOn();
      Invoke("DrinkOff", 2);
      Invoke("DrinkOn", 4);
      Invoke("BackToIdle", 6);
    }
  } else if (IsPlayerBack) {
    t->SetPosition(Vector3::MoveTowards(t->position(), TargetPos, moveSpeed * dt));
    // On the way back the dinosaur faces where it is going, not the angles in TargetPos2, which
    // still belong to the drinking spot.
    Vector3 to = TargetPos - t->position();
    to.y = 0;
    if (to.sqrMagnitude() > 1e-6f) t->SetRotation(Quaternion::Slerp(t->rotation(), Quaternion::LookRotation(to), fraction));
    if (Vector3::Distance(t->position(), TargetPos) < kArrive) {
      IsPlayerBack = false;
      RotateToIdle();
    }
  } else if (IsPlayerRotate) {
    TurnToward(t, fraction, true);
    // The turn closes by a share per frame and only creeps up on the angle, so half a degree off
    // counts as done. Only the yaw is tested, and 359.8 against 0 counts as 0.2 apart.
    if (std::fabs(Mathf::DeltaAngle(t->eulerAngles().y, TargetPos2.y)) < 0.5f) {
      SetBool("Action2_End", false);
      HideChildItem();
    }
  }
}

void MoveParaTwo::DrinkOn() {
  if (DrinkEffect) DrinkEffect->SetActive(true);
  if (DrinkAudio) DrinkAudio->Play();
}

void MoveParaTwo::DrinkOff() {
  if (DrinkEffect) DrinkEffect->SetActive(false);
  if (DrinkAudio) DrinkAudio->Stop();
}

void MoveParaTwo::BackToIdle() {
  DrinkOff();
  SetBool("Action2_End", true);
  if (!IdlePos) {
    HideChildItem();
    return;
  }
  TargetPos = IdlePos->transform()->position();
  IsPlayerBack = true;
}

void MoveParaTwo::RotateToIdle() {
  // Five times the walking rate: in a 0.02 s frame the turn closes a tenth of the angle instead of
  // a fiftieth.
  rotateSpeed = 5;
  // If IdlePos has gone, the present angles become the target and the turn is over on the next
  // frame.
  TargetPos2 = IdlePos ? IdlePos->transform()->eulerAngles() : PlayerTrans->transform()->eulerAngles();
  IsPlayerRotate = true;
}

void MoveParaTwo::HideChildItem() {
  // Comes before DrinkOff, as a drink timer still pending could switch the effect on again after
  // the cleanup.
  StopRoutines();
  IsPlayerMove = IsPlayerBack = IsPlayerRotate = false;
  DrinkOff();
  SetBool("Action2_Drink", false);
  SetBool("Action2_End", false);
  BigActionScene::HideChildItem();
}
