/*
 * Steers the dinosaur to PlayerPos a little each frame once the event -1 arrives, then triggers
 * the roar. HandleMoveComplete fixes the goal and sets IsMove, and Update works only while that
 * flag is up.
 */
#include "talking/MovePrologue.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

void MovePrologue::Awake() {
  // Invoke finds the method by this name when the entry sound is delayed.
  Expose("PlayEnterAudio", &MovePrologue::PlayEnterAudio);
  if (!animator && PlayerTrans) animator = PlayerTrans->GetComponent<Animator>();
  SubscribeToDinosaur();
}

void MovePrologue::HandleMoveComplete(Object*, int e) {
  // A second -1 during the walk is ignored, so the goal stays fixed.
  if (e != -1 || IsMove || !PlayerPos || !PlayerTrans) return;
  target_ = PlayerPos->transform()->position();
  targetYaw_ = PlayerPos->transform()->eulerAngles().y;
  IsMove = true;
  if (IsDelayRoar) Invoke("PlayEnterAudio", DelayTime);
  else PlayEnterAudio();
}

void MovePrologue::Update() {
  if (!IsMove || !PlayerTrans) return;
  Transform* t = PlayerTrans->transform();
  const float dt = Time::deltaTime();
  t->SetPosition(Vector3::MoveTowards(t->position(), target_, moveSpeed * dt));
  float yaw = t->eulerAngles().y;
  // At rotateSpeed 2 and a 0.02 s frame, 4% of the remaining turn is made; the clamp stops a long
  // frame from overshooting.
  yaw += Mathf::DeltaAngle(yaw, targetYaw_) * std::clamp(rotateSpeed * dt, 0.0f, 1.0f);
  t->SetRotation(Quaternion::Euler(0, yaw, 0));
  if (Vector3::Distance(t->position(), target_) < 0.1f) {
    IsMove = false;
    if (animator) animator->SetTrigger("EnterRoar");
    PlayAudio(RoarAudio);
  }
}
