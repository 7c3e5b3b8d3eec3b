/*
 * Spawns the boxes on its own code, then steers the dinosaur from Update: Step 0 to 2 picks the
 * box to charge, Step 3 the way home. CanMove gates the steering; each hit closes it and the
 * AllowMove timer opens it again, as it does after the starting delay.
 */
#include "talking/MovePachyTwo.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

void MovePachyTwo::Awake() { Expose("AllowMove", &MovePachyTwo::AllowMove); }

void MovePachyTwo::ClearBoxes() {
  for (auto& b : Boxes)
    if (b) Destroy(b.get());
  Boxes.clear();
}

void MovePachyTwo::HandleMoveComplete(Object*, int e) {
  if (e == CurrentAniType) {
    if (IsMove) return;
    IsMove = true;
    // Steered every frame: another action's route must not keep moving the dinosaur.
    KillPlayerTweens();
    for (const char* b : {"Action2_Attack", "Action2_Attack2", "Action2_Attack3", "Action2_End"}) SetBool(b, false);
    StartClipsByDelay(true);
    // A normal finish leaves the list filled, so the last run's boxes go before new ones are
    // spawned.
    ClearBoxes();
    for (auto& spot : BoxPos) {
      if (!spot || !BoxPrefab.build) continue;
      Boxes.push_back(Instantiate(BoxPrefab, spot->transform()->position(), spot->transform()->rotation()));
    }
    Step = 0;
    CanMove = false;
    Invoke("AllowMove", DelayTime);
    return;
  }
  if (!IsMove) return;
  StopRoutines();
  IsMove = false;
  CanMove = false;
  ClearBoxes();
}

void MovePachyTwo::Update() {
  if (!IsMove || !CanMove || !PlayerTrans) return;
  Transform* t = PlayerTrans->transform();
  // Share of the remaining way covered this frame: at speed 1 and 0.02 s, 100 units left become
  // 98. The clamp keeps a long frame from overshooting.
  const float f = std::clamp(speed * Time::deltaTime(), 0.0f, 1.0f);
  Vector3 target;
  if (Step < 3) {
    size_t i = static_cast<size_t>(Step);
    GameObject* box = i < Boxes.size() ? Boxes[i].get() : nullptr;
    // A box that is already gone is replaced by its spot, so the charge still happens; with
    // neither, the step is skipped and the next one is tried a frame later.
    if (!box && i < BoxPos.size() && BoxPos[i]) box = BoxPos[i].get();
    if (!box) {
      ++Step;
      return;
    }
    target = box->transform()->position();
  } else {
    if (!StartPos) {
      MoveEnd();
      return;
    }
    target = StartPos->transform()->position();
  }
  const Vector3 here = t->position();
  SetVec = Vector3::Lerp(here, target, f);
  SetVec2 = SetVec;
  SetVec2.y = here.y;
  t->SetPosition(SetVec);
  Vector3 look = target - here;
  // Flattened so that the dinosaur turns without pitching; a direction of almost no length gives
  // no heading and is left out.
  look.y = 0;
  if (look.sqrMagnitude() > 1e-6f) t->SetRotation(Quaternion::LookRotation(look));
  const float d = Vector3::Distance(t->position(), target);
  if (Step < 3) {
    if (d >= AttackDistance) return;
    CanMove = false;
    static const char* kAttacks[] = {"Action2_Attack", "Action2_Attack2", "Action2_Attack3"};
    SetBool(kAttacks[Step], true);
    // The pause is 1 s after the first two hits and 6 s after the third. Step picks both the flag
    // and the pause, so it goes up last.
    Invoke("AllowMove", Step == 2 ? 6.0f : 1.0f);
    ++Step;
  } else if (d < HomeDistance) {
    // The moves shrink with the distance left and only creep up on the spot, so being near enough
    // has to count as home.
    MoveEnd();
  }
}

void MovePachyTwo::MoveEnd() {
  SetBool("Action2_End", true);
  TurnToStartPos(1, {});
  HideChildItem();
}

void MovePachyTwo::HideChildItem() {
  CanMove = false;
  BigActionScene::HideChildItem();
}
