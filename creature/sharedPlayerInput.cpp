// The player's dinosaur: the stick and the five action buttons onto the animator, the
// player's eating, drinking and sleeping, and the look-at every creature uses.
#include <algorithm>
#include <cmath>

#include "creature/WalkSceneLink.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

using namespace engine;

namespace {
bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}
// Folds an angle into half a turn either way: 350 becomes -10, 200 becomes -160.
float Normalized(float degrees) { return Mathf::DeltaAngle(0, degrees); }
}  // namespace

Vector2 shared::PlayerStick() {
  Vector2 v{Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
  if (v.x == 0 && v.y == 0) {
    // The desktop's arrow keys stand in for the stick when nobody holds it.
    v.x = (Input::GetKey(KeyCode::RightArrow) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::LeftArrow) ? 1.0f : 0.0f);
    v.y = (Input::GetKey(KeyCode::UpArrow) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::DownArrow) ? 1.0f : 0.0f);
  }
  return v;
}

const char* shared::NoFoodText(const std::string& regime) {
  return regime == "Carnivorous" ? "Nothing to eat or drink... \n Kill Dinos to eat"
                                 : "Nothing to eat or drink... \n Find Grass to eat";
}

void shared::GetUserInputs(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep, int rise) {
  if (!ready_) return;
  // 1. A behaviour set by a contact lasts its budget, then the creature is the player's again.
  if (behavior == "Sleep" && GetMove() != 0) {
    behavior = "Player";
  } else if (behaviorCount <= 0) {
    // With a budget of 2, two calls count it down and the third finds 0 and lands here. While the
    // budget stays 0 this repeats, so an objectTGT set by FindPlayerFood is dropped on the next
    // call while vectorTGT persists.
    objectTGT.Reset();
    behaviorCount = 0;
    behavior = "Player";
  } else {
    behaviorCount -= 1;
  }

  // 2. A creature nobody steers stands still.
  if (!IsPlayer) {
    if (AnimSpeed > 0) {
      SetTurn(0);
      SetMove(0);
      SetIdle(0);
      SetAttack(false);
      if (CanFly || CanSwim) SetPitch(0);
    }
    return;
  }

  // 3. The stick and the buttons.
  Vector2 stick = PlayerStick();
  float x = stick.x, y = stick.y;
  // Pulling straight back is not hard: y = -1 with x = 0 gives false, while a single left, right
  // or up arrow key gives true.
  bool hard = x > 0.9f || x < -0.9f || y > 0.8f;
  bool pushed = x != 0 || y != 0;
  if (CanAttack) SetAttack(Input::GetButton("Action1"));

  // 4. Crouch.
  IsCrouching = IsOnGround && Input::GetKey(KeyCode::LeftControl);
  // Scaled with the body, so a half-size creature crouches half as deep. TargetLooking leaves
  // crouch_T alone while IsCrouching holds.
  if (IsCrouching) crouch_T = crouch_max * transform()->localScale().x;

  // 5. Gait and steering.
  float bodyYaw = transform()->rotation().eulerAngles().y;
  float camYaw = manager ? manager->transform()->rotation().eulerAngles().y : 0;
  // atan2(x, y) makes stick up 0 and right 90, relative to the camera. With both yaws 0 and the
  // stick right, delta becomes -90. It must run before steer, which reads delta.
  auto headingDelta = [&] {
    float desired = camYaw + std::atan2(x, y) * Mathf::Rad2Deg;
    delta = Normalized(bodyYaw - desired);
  };
  float step = std::clamp(ang_t, 0.0f, 1.0f);
  // k is the gap in degrees that gives the full goal: at delta -22.5, k = 45 gives goal 0.5 while
  // k = 15 gives 1.
  auto steer = [&](float k) {
    float g = std::clamp(delta / -k, -1.0f, 1.0f);
    float turn = GetTurn();
    SetTurn(turn + step * Mathf::DeltaAngle(turn, g));
  };
  auto relax = [&] {
    float turn = GetTurn();
    SetTurn(turn + step * Mathf::DeltaAngle(turn, 0));
  };
  bool landed = !CanFly || IsOnGround;
  if (CanJump && Input::GetButton("Action4") && IsOnGround) {
    SetMove(3);
  } else if (pushed && CanSwim) {
    SetMove(hard ? 2 : 1);
    headingDelta();
    steer(15);
  } else if (pushed && landed && HasSideAttack) {
    if (y < 0 && !hard) SetMove(1);
    else if (y > 0) SetMove(2);
    else if (x > 0) SetMove(-10);
    else if (x < 0) SetMove(10);
  } else if (pushed && landed) {
    headingDelta();
    // At delta 150 a light push picks Move -10 and a hard one Move 1; at 30 they give 1 and 2.
    if (hard) SetMove(delta > 135 || delta < -135 ? 1 : 2);
    else SetMove(delta > 135 ? -10 : delta < -135 ? 10 : 1);
    steer(45);
  } else if (pushed) {
    // In the air the numbers swap: a hard push is 1 and a light one 2, the reverse of the ground.
    SetMove(hard ? 1 : 2);
    headingDelta();
    steer(15);
  } else if (CanSwim) {
    SetMove(GetPitch() == 0 || Input::GetMouseButton(1) ? 0 : 1);
    relax();
  } else if (landed && HasSideAttack) {
    float d = Normalized(bodyYaw - camYaw);
    delta = d;
    bool attack = anm->HasParameter("Attack") && anm->GetBool("Attack");
    if (d > -135 && d < 0 && attack) SetMove(10);
    else if (d > 0 && d < 135 && attack) SetMove(-10);
    else SetMove(0);
    relax();
  } else {
    SetMove(0);
    relax();
  }

  // 6. Actions.
  if (Input::GetKey(KeyCode::E)) {
    // Drawn once per press, so holding the key keeps one idle. Counting the positive ids assumes
    // they fill from idle1 up without gaps: with two given, rndIdle chooses between idle1 and
    // idle2.
    if (Input::GetKeyDown(KeyCode::E)) {
      int n = (idle1 > 0) + (idle2 > 0) + (idle3 > 0) + (idle4 > 0);
      rndIdle = Random::Range(1, n + 1);
    }
    SetIdle(rndIdle == 2 ? idle2 : rndIdle == 3 ? idle3 : rndIdle == 4 ? idle4 : idle1);
  } else if (Input::GetButton("Action2")) {
    // A zero vectorTGT means no food is chosen. The search runs just then, because for a large
    // plant eater a miss costs 360 line casts; the found point is reused while the button is held.
    if (vectorTGT == Vector3::zero()) FindPlayerFood();
    bool released = Input::GetButtonUp("Action2");
    if (IsOnWater) {
      SetIdle(drink);
      if (Water < 100) {
        behavior = "Drink";
        Water += 0.05f;
      }
      if (Health < 25) {
        Health += 1;
        SetBlood();
      }
      vectorTGT = released ? Vector3::zero() : transform()->position();
    } else if (vectorTGT == Vector3::zero()) {
      if (WalkSceneLink* hud = CreatureSceneHooks::Current().walkScene()) hud->ShowNoFood(NoFoodText(regime));
    } else {
      SetIdle(eat);
      behavior = "Eat";
      if (Food < 100) Food += 0.1f;
      if (Water < 25) Water += 0.1f;
      Health += Health < 25 ? 1.0f : 0.1f;
      SetBlood();
      if (released) vectorTGT = Vector3::zero();
    }
  } else if (Input::GetButton("Action3")) {
    SetIdle(GetMove() != 0 ? 0 : sleep);
  } else if (Input::GetButton("Action4") && rise != 0) {
    SetIdle(rise);
  } else {
    SetIdle(Input::GetButton("Action5") ? RoarAniID : 0);
    // Clearing this once the eat button is let go makes the next press search again from where the
    // creature stands.
    vectorTGT = Vector3::zero();
  }

  // 7. Sleeping: rest comes only while the sleep animation really plays.
  if (Fatigue < 100 && anm->GetCurrentAnimatorStateInfo(0).IsName(specie + "|Sleep")) {
    behavior = "Sleep";
    Fatigue += 0.05f;
    if (Health < 100) {
      Health += 0.05f;
      SetBlood();
    }
  }
}

// Fills vectorTGT for GetUserInputs and returns whether food was found. Meat eaters take the first
// dead neighbour in the manager's order, not the nearest; others need terrain data. Without a
// manager both branches fail and the targets are cleared.
bool shared::FindPlayerFood() {
  ::manager* m = manager.get();
  if (m && regime == "Carnivorous") {
    std::vector<GameObject*> near;
    m->Neighbours(fixedHeadPos, scale.z + 4, near);
    for (GameObject* go : near) {
      shared* o = RecordOf(go);
      if (!o || o == this || !o->IsDead) continue;
      objectTGT = go;
      Rigidbody* rb = go->GetComponent<Rigidbody>();
      vectorTGT = rb ? rb->worldCenterOfMass() : go->transform()->position();
      return true;
    }
  } else if (Terrain* terrain = m ? m->terrain.get() : nullptr; terrain && terrain->terrainData) {
    Vector3 p = transform()->position();
    Vector3 up = Vector3::up() * withersSize;
    if (withersSize > 8) {
      for (int yaw = 0; yaw < 360; ++yaw) {
        Vector3 dir = Quaternion::Euler(0, static_cast<float>(yaw), 0) * Vector3::forward();
        RaycastHit hit;
        // Casts inwards from a circle of radius 2 * scale.y to the body at withers height, so the
        // hit lies on the outer side of what stands there. The directions are one degree apart and
        // the first hit wins.
        if (Physics::Linecast(p + dir * (2 * scale.y) + up, p + up, hit, m->treeLayer)) {
          vectorTGT = hit.point;
          return true;
        }
      }
    } else {
      int u, v;
      terrain->WorldToDetailCell(p, u, v);
      const TerrainData& data = *terrain->terrainData;
      for (int layer = 0; layer < data.detailLayerCount(); ++layer) {
        // A small plant eater finds food only in the detail cell it stands on; one nonempty layer
        // is enough.
        if (data.GetDetailDensity(layer, u, v) > 0) {
          objectTGT.Reset();
          vectorTGT = terrain->DetailCellToWorld(u, v);
          return true;
        }
      }
    }
  }
  objectTGT.Reset();
  vectorTGT = Vector3::zero();
  return false;
}

void shared::TargetLooking(float spineX, float spineY, float /*crouch*/) {
  if (!ready_) return;
  // 1. What to look at.
  if (objectTGT && (EndsWith(behavior, "Hunt") || behavior == "Battle" || EndsWith(behavior, "Contest") ||
                    behavior == "Eat")) {
    lookTGT = objectTGT;
  } else if (loop == 0) {
    // Waits for loop to return to 0, so after the behaviour changes the neck keeps its old target
    // for up to one vital cycle.
    lookTGT.Reset();
  }
  // 2. The player loses interest in what is 20 or more away.
  if (IsPlayer && lookTGT &&
      Vector3::Distance(transform()->position(), lookTGT->transform()->position()) >= 20) {
    objectTGT.Reset();
    lookTGT.Reset();
  }
  if (GameObject* look = lookTGT.get()) {
    Vector3 point = look->transform()->position();
    if (look->CompareTag("Creature"))
      if (Rigidbody* rb = look->GetComponent<Rigidbody>()) point = rb->worldCenterOfMass();
    Vector3 to = point - fixedHeadPos;
    Quaternion r = to.sqrMagnitude() > 0 ? Quaternion::LookRotation(to) : transform()->rotation();
    Vector3 bodyE = transform()->rotation().eulerAngles();
    Vector3 lookE = r.eulerAngles();
    // Compresses the angle rather than cutting it off: with yaw_max 60, a target 60 degrees to the
    // side gives 60 * 60 / 120 = 30. yaw_max must stay below 180, and pitch_max below 90.
    spineX_T = yaw_max * (-Normalized(bodyE.y - lookE.y)) / (180 - yaw_max);
    spineY_T = pitch_max * Normalized(bodyE.x - lookE.x) / (90 - pitch_max);
  } else if (Mathf::RoundToInt(GetTurn() * 100) != 0) {
    spineX_T = spineY_T = 0;
  } else {
    // Idle glances: a new direction each time the neck has arrived at the last one.
    if (Mathf::RoundToInt(spineX * 100) == Mathf::RoundToInt(spineX_T * 100))
      spineX_T = Random::Range(-yaw_max / 2, yaw_max / 2);
    if (Mathf::RoundToInt(spineY * 100) == Mathf::RoundToInt(spineY_T * 100))
      spineY_T = Random::Range(-pitch_max / 4, pitch_max / 4);
  }
  // 5. Crouch: standing creatures breathe up and down.
  if (!IsCrouching) {
    if (GetMove() != 0) {
      crouch_T = 0;
    } else {
      float L = crouch_max * transform()->localScale().x / 2;
      float t = Time::time() * 0.25f;
      // Triangle wave between 0 and L: with L = 1 it peaks after 4 seconds and returns to 0 after
      // 8. The guard avoids fmod by zero.
      crouch_T = L > 0 ? L - std::fabs(std::fmod(t, 2 * L) - L) : 0;
    }
  }
  // 6. A crouching creature moves slower.
  anm->speed = IsOnGround && !OnLevitation && !IsAttacking && IsCrouching ? AnimSpeed / 1.5f : AnimSpeed;
}
