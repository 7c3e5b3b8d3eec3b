// The computer-driven creature's mind: one plan at a time (a behaviour name, a target
// point, often a target object, a budget in frames), chosen when there is none and
// driven every frame through the gait operations. There is no navigation mesh:
// destinations are tested with straight line casts, and a creature that meets an
// obstacle picks a new random destination.
#include <algorithm>
#include <cmath>

#include "creature/WalkSceneLink.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

using namespace engine;

namespace {
// A layer index, compared with GameObject::layer(), not a mask to hand to a ray.
constexpr int kWaterLayer = 4;

// Lets one test cover both phases of a plan: "ToHunt" and "Hunt" both end in "Hunt". The size
// check comes first because `s.size() - n` would wrap around on a shorter string.
bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The first hit between two points that is not part of `self`: a creature's own bone
// colliders (head, jaw, tail) stand in the way of every line it casts from its withers.
bool Line(const Vector3& a, const Vector3& b, RaycastHit* out, const Transform* self,
          int mask = Physics::DefaultRaycastLayers,
          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
  Vector3 d = b - a;
  float len = d.magnitude();
  // Coincident points have no direction, and the division by `len` below needs a length above
  // zero.
  if (len <= 0) return false;
  // Hits are taken in the order RaycastAll lists them, so callers that use the hit point as ground
  // or as food rely on near hits coming first.
  for (const RaycastHit& h : Physics::RaycastAll(a, d / len, len, mask, triggers)) {
    if (!h.collider) continue;
    // The comparison is with the collider's root, so `self` must be a root transform; callers pass
    // `root()`. With a null `self` nothing is skipped.
    if (self && h.collider->transform()->root() == self) continue;
    if (out) *out = h;
    return true;
  }
  return false;
}

// The open-ended counterpart of Line: it starts at a point, follows a direction and hands
// RaycastAll no length. It skips the creature's own colliders in the same way.
bool DownRay(const Vector3& origin, const Vector3& dir, RaycastHit& out, const Transform* self) {
  for (const RaycastHit& h : Physics::RaycastAll(origin, dir)) {
    if (!h.collider) continue;
    if (self && h.collider->transform()->root() == self) continue;
    out = h;
    return true;
  }
  return false;
}
}  // namespace

float shared::Size() const { return scale.z; }

// A swimmer must be in the water and the others out of it. The eating, hunting and fighting steps
// give up their plan when this fails.
bool shared::MediumFits() const { return CanSwim ? IsInWater : !IsInWater; }

// A creature is aimed at by its body's centre of mass, other objects by their position. Null gives
// the zero vector, which the plan code reads as "no plan".
Vector3 shared::CentreOf(GameObject* go) const {
  if (!go) return Vector3::zero();
  if (RecordOf(go))
    if (Rigidbody* rb = go->GetComponent<Rigidbody>()) return rb->worldCenterOfMass();
  return go->transform()->position();
}

bool shared::CreatureIsDead(GameObject* go) const {
  shared* o = RecordOf(go);
  return o && o->IsDead;
}

// `objectTGT` must still hold the opponent, because FindPath(true) measures the escape bearing
// from it. The behaviour is set before that call, since FindPath keeps the old destination on
// failure only for "ToFlee".
void shared::Flee() {
  anmRun(rndMove);
  behavior = "ToFlee";
  FindPath(true);
}

// ---- plan choice ----

void shared::AICore(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep) {
  if (!ready_) return;
  if (!IsVisible && !(manager && manager->RealtimeGame)) return;
  anm->speed = AnimSpeed;

  // An exactly zero `vectorTGT` is the mark for "no plan". While a plan runs, custom targets come
  // first and FindEnemy is asked only when none of them applied; either may replace the plan
  // before it is executed. A frame that chooses a plan does not execute it, so movement starts in
  // the next one.
  if (vectorTGT != Vector3::zero()) {
    if (!TargetEditor.empty()) {
      if (!FindCustomTarget()) FindEnemy();
    } else {
      FindEnemy();
    }
    ExecuteBehavior(idle1, idle2, idle3, idle4, eat, drink, sleep);
    return;
  }

  // Wraps the path back to its first waypoint and keeps the index valid for the lookups below,
  // also after the list has shrunk.
  if (nextPath >= static_cast<int>(PathEditor.size())) nextPath = 0;
  // An obstacle takes precedence over waypoints and needs, and gets a short budget of 500 frames
  // so that normal planning resumes soon.
  if (objectCOL) {
    behavior = "ToPath";
    FindPath(false);
    behaviorCount = 500;
  } else if (!PathEditor.empty() && PathEditor[nextPath]._Waypoint &&
             Random::Range(0, 100) < PathEditor[nextPath].Priority) {
    objectTGT.Reset();
    vectorTGT = PathEditor[nextPath]._Waypoint->transform()->position();
    behavior = "ToWaypoint";
    behaviorCount = 5000;
  } else if (Random::Range(0, 2) == 1) {
    // The threshold is rolled anew, so the urge grows with the need: Food at 30 is below roughly
    // three rolls in five, while at 75 or more it is below none. Water and Fatigue work the same
    // way.
    if (Food < Random::Range(0, 75)) {
      if (regime == "Carnivorous") {
        // A carcass is preferred to live prey. A new hunt needs Health above 25, although one
        // already running goes on until Health falls below 10.
        if (!FindFood() && Health > 25) FindPrey();
      } else {
        FindFood();
      }
      behaviorCount = 2500;
    } else if (!CanSwim && Water < Random::Range(0, 75)) {
      FindWater();
      behaviorCount = 5000;
    } else if (!CanSwim && Fatigue < Random::Range(0, 50)) {
      // Must be set before FindPath, whose flying branch looks for a landing place only when the
      // behaviour is "ToSleep".
      behavior = "ToSleep";
      FindPath(false);
      behaviorCount = 5000;
    }
  } else {
    FindFriend();
    behaviorCount = 2500;
  }
  // Catches failed searches as well as the case where no need was pressing. If this path fails
  // too, `vectorTGT` stays zero and the choice is made again next frame.
  if (vectorTGT == Vector3::zero()) {
    behavior = "ToPath";
    FindPath(false);
    behaviorCount = 2500;
  }
}

// ---- the running plan ----

void shared::ExecuteBehavior(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep) {
  if (!ready_ || vectorTGT == Vector3::zero()) return;
  planFinished_ = false;
  // The random picks hold from one vital tick to the next, so gait and idle do not flicker from
  // frame to frame. `n` counts the idles the species has; with none, `rndIdle` keeps its value.
  if (loop == 0) {
    rndMove = Random::Range(0, 100);
    int n = (idle1 > 0) + (idle2 > 0) + (idle3 > 0) + (idle4 > 0);
    if (n > 0) rndIdle = Random::Range(1, n + 1);
  }
  GameObject* target = objectTGT.get();
  shared* o = RecordOf(target);
  // Follows a moving target every frame. In flight the target is the pursuer and `vectorTGT` the
  // escape point, so overwriting it would send the creature back to what it runs from.
  if (target && behavior != "ToFlee") vectorTGT = CentreOf(target);

  Transform* t = transform();
  Vector3 p = t->position();
  Vector3 to = vectorTGT - p;
  // A zero offset has no direction to look along, so the current rotation stands in. `delta` is
  // the signed yaw still to turn, in degrees.
  direction = to.sqrMagnitude() > 0 ? Quaternion::LookRotation(to) : t->rotation();
  delta = Mathf::DeltaAngle(t->rotation().eulerAngles().y, direction.eulerAngles().y);

  float dist = to.magnitude();
  float size = Size();
  // Only flags the end; the plan is dropped at the bottom of the method, after the step has run.
  auto finish = [&] {
    anmStop();
    planFinished_ = true;
  };
  auto run = [&] { anmRun(rndMove); };
  auto walk = [&] { anmWalk(rndMove, rndIdle, idle1, idle2, idle3, idle4); };
  bool herbivore = regime == "Herbivorous";
  bool touching = target && objectCOL.get() == target;

  if (behavior == "ToWaypoint") {
    if (dist > 2 * size) {
      bool runThere = nextPath < static_cast<int>(PathEditor.size()) &&
                      PathEditor[nextPath]._PathType == PathType::Run;
      if (CanFly || runThere) run();
      else walk();
    } else {
      anmStop();
      // Advances only on arrival, so a waypoint plan that was interrupted or timed out keeps the
      // same waypoint as its next goal. AICore does the wrapping.
      nextPath += 1;
      finish();
    }
  } else if (behavior == "ToPath") {
    if (dist > 2 * size) {
      if (CanFly) run();
      else walk();
    } else {
      finish();
    }
  } else if (behavior == "ToTarget" || behavior == "ToFriend") {
    if (target && dist > 4 * size) run();
    else if (target && dist > 2 * size) CanFly ? run() : walk();
    else finish();
  } else if (behavior == "ToSleep") {
    if (Fatigue == 100) finish();
    else if (dist > 25 && CanFly) run();
    else if (dist > size) walk();
    else {
      // Arrival turns the approach into the activity itself with a fresh budget of 2500 frames,
      // however long the way took. Drinking and eating do the same.
      anmStop();
      behavior = "Sleep";
      behaviorCount = 2500;
    }
  } else if (behavior == "Sleep") {
    if (Fatigue == 100) finish();
    else anmSleep(sleep);
  } else if (behavior == "ToDrink") {
    if (Water == 100) finish();
    else if (dist > 25 && CanFly) run();
    else if (dist > size / 2 || !IsOnWater) walk();
    else {
      anmStop();
      behavior = "Drink";
      behaviorCount = 2500;
    }
  } else if (behavior == "Drink") {
    if (Water == 100) finish();
    else if (dist < size || IsOnWater) anmDrink(drink);
    else {
      anmStop();
      behavior = "ToDrink";
    }
  } else if (behavior == "ToEat") {
    auto approach = [&] {
      if (dist > size) {
        walk();
      } else {
        anmStop();
        behaviorCount = 2500;
        behavior = "Eat";
      }
    };
    if (Food == 100) finish();
    else if (o) {
      // Only a carcass can be eaten: a creature that is alive, for instance after a revival, ends
      // the plan.
      if (o->IsDead && MediumFits()) {
        if (CanFly && dist > 25) run();
        else approach();
      } else {
        finish();
      }
    } else if (herbivore || target) {
      if (CanFly && dist > 25) run();
      else if (MediumFits()) approach();
      else finish();
    } else {
      finish();
    }
  } else if (behavior == "Eat") {
    if (Food == 100) finish();
    else if (o) {
      if (o->IsDead && MediumFits()) {
        if (dist < size) anmEat(rndMove, eat, rndIdle, idle1, idle2, idle3, idle4);
        else {
          anmStop();
          behavior = "ToEat";
        }
      } else {
        finish();
      }
    } else if (!herbivore && !target) {
      finish();
    } else if (dist < size) {
      anmEat(rndMove, eat, rndIdle, idle1, idle2, idle3, idle4);
    } else if (MediumFits()) {
      anmStop();
      behavior = "ToEat";
    } else {
      finish();
    }
  } else if (behavior == "ToHunt") {
    if (!target) finish();
    else if (o && o->IsDead) {
      // The target is kept, so the same creature now serves as the carcass for "ToEat".
      anmStop();
      behavior = "ToEat";
    } else if (!MediumFits()) {
      finish();
    } else if (CanFly) {
      if (dist > 10 * size) run();
      else if (dist > 3 * size) anmAirStrike(rndMove);
      else behavior = "Hunt";
    } else {
      if (dist > 3 * size) run();
      else behavior = "Hunt";
    }
  } else if (behavior == "Hunt" || behavior == "Battle" || behavior == "Contest") {
    bool hunt = behavior == "Hunt";
    if (!target) {
      finish();
    } else if (!hunt && ((dist > 50 && o) || !MediumFits() || (o && o->behavior == "ToFlee"))) {
      finish();
    } else if (o && o->IsDead) {
      if (hunt || !herbivore) {
        anmStop();
        behavior = "ToEat";
      } else {
        finish();
      }
    } else if (hunt && !MediumFits()) {
      finish();
    } else if (Health < (hunt ? 10 : 25)) {
      Flee();
    } else if (CanFly && (dist < 3 * size || touching)) {
      anmAirFight(rndMove);
    } else if (dist < 0.75f * size) {
      anmTimeOut(rndMove);
    } else if (dist < 1.25f * size || touching) {
      anmMeleeFight(rndMove);
    } else if (dist < 1.5f * size) {
      anmRangeFight(rndMove);
    } else if (hunt) {
      if (dist < 3 * size) run();
      else behavior = "ToHunt";
    } else if (dist < 3 * size || dist >= 25) {
      run();
    } else {
      anmProvoke(rndMove, rndIdle, idle1, idle2, idle3, idle4);
    }
  } else if (behavior == "ToHerd") {
    bool targetInWater = o && o->IsInWater;
    // The herd member must share this creature's medium: a swimmer follows only into water, the
    // others only on land.
    if (!target || (o && o->IsDead) || (targetInWater && !CanSwim) || (!targetInWater && CanSwim)) {
      finish();
    } else if (dist > size + 50 || CanFly) {
      run();
    } else if (dist > 3 * size) {
      walk();
    } else if (o && herbivore && CanAttack && !HasSideAttack && rndMove <= 50 &&
               (o->behavior == "ToPath" || o->behavior == "ToHerd")) {
      // A ritual fight between members of one herd.
      o->objectTGT = gameObject();
      // Both records are written, so each creature runs "Contest" against the other with an equal
      // budget. The partner needs no new `vectorTGT`, since its next step refreshes that from its
      // target.
      behaviorCount = 1500;
      o->behaviorCount = 1500;
      behavior = "Contest";
      o->behavior = "Contest";
      anmStop();
    } else {
      finish();
    }
  } else if (behavior == "ToFlee") {
    // `dist` is measured to the escape point, not to the pursuer. On nearing the point a further
    // one is drawn, so reaching it does not end the flight.
    if (dist < 100) {
      run();
      if (dist < 2 * size) FindPath(true);
    } else {
      finish();
    }
  } else {
    finish();
  }

  // End of the frame: an obstacle or water stops the plan in the frame after a tick.
  auto drop = [&] {
    objectTGT.Reset();
    vectorTGT = Vector3::zero();
  };
  // Touching the plan's own target is no obstacle. `objectCOL` is not cleared on this way out, so
  // AICore can still see it next frame and choose its obstacle path.
  if (loop == 1 && ((objectCOL && objectCOL.get() != objectTGT.get()) || (!CanSwim && IsInWater))) {
    anmStop();
    if (behaviorCount > 0) behaviorCount -= 1;
    drop();
    return;
  }
  // Forgets the contact after each ordinary step, so a later test sees only a contact reported
  // since then.
  objectCOL.Reset();
  // The budget counts frames: a plan given 500 goes on after each of its first 500 steps and is
  // dropped after the next one, unless it finishes earlier.
  if (behaviorCount > 0) {
    behaviorCount -= 1;
    if (!planFinished_) return;
  }
  drop();
}

// ---- destinations ----

bool shared::FindPath(bool invert) {
  // Draws one random destination per call and tests it with line casts. A failure widens the
  // spread for the next call through `rndAngle`, 15 degrees to each side: a walker's 15 becomes 45
  // after two failures. Success writes `vectorTGT` and resets the spread.
  Transform* t = transform();
  const Transform* self = t->root();
  float w = withersSize;
  float a = rndAngle;
  Vector3 p = t->position();
  Vector3 up = Vector3::up();
  float bodyYaw = t->rotation().eulerAngles().y;
  // Fleeing: the random offset turns around the bearing from the pursuer through the
  // creature, so the escape point lies away from it (the pitch keeps its own range).
  GameObject* from = invert ? objectTGT.get() : nullptr;
  float baseYaw = bodyYaw;
  if (from) {
    Vector3 away = p - from->transform()->position();
    // Only the horizontal bearing counts. If pursuer and creature stand on the same spot there is
    // none, and the body's own heading is used.
    away.y = 0;
    if (away.sqrMagnitude() > 1e-8f) baseYaw = Quaternion::LookRotation(away).eulerAngles().y;
  }

  bool found = false;
  Vector3 d;
  RaycastHit hit;
  if (CanFly) {
    float y = Random::Range(-45 - a, 45 + a);
    // Negative pitch points up: a flyer on the ground takes off, one above 200 stays level or
    // descends, and in between it stays level or climbs.
    float x = IsOnGround ? Random::Range(-90.0f, 0.0f) : (p.y > 200 ? Random::Range(0.0f, 45.0f)
                                                                    : Random::Range(-15.0f, 0.0f));
    Vector3 dir = Quaternion::Euler(x, baseYaw + y, 0) * Vector3::forward();
    d = p + dir * (100 * w);
    if (behavior == "ToSleep") {
      // Looks for a place to land below the drawn point. Ground becomes the destination and water
      // is refused; with nothing down to 200 below, the point is taken as it is.
      if (!Line(d + up * w, d - up * 200, &hit, self)) found = true;
      else if (hit.collider->gameObject()->layer() != kWaterLayer) {
        d = hit.point;
        found = true;
      }
    } else {
      found = !Line(p + up * w, d + up * w, nullptr, self);
    }
  } else if (CanSwim) {
    float r = Random::Range(5 * w, 15 * w);
    float y = Random::Range(-45 - a, 45 + a);
    // Only a submerged swimmer may aim upwards, by up to 45 degrees; at the surface the pitch runs
    // from level to straight down.
    float m = IsInWater && !IsOnWater ? -45.0f : 0.0f;
    float x = Random::Range(m, 90.0f);
    Vector3 dir = Quaternion::Euler(x, baseYaw + y, 0) * Vector3::forward();
    d = p + dir * r;
    // Refuses a point above the water surface unless the creature is on the ground, then requires
    // a clear line at withers height.
    found = !(!IsOnGround && d.y > waterY) && !Line(p + up * w, d + up * w, nullptr, self);
  } else {
    float r = Random::Range(5 * w, 20 * w);
    float y = Random::Range(-15 - a, 15 + a);
    if (from) r = 25 * w;
    Vector3 dir = Quaternion::Euler(0, baseYaw + y, 0) * Vector3::forward();
    d = p + dir * r;
    // The way must be clear at withers height and end over ground that is not water, from one
    // withers height above the drawn point to two below. With withers at 2, ground from 2 higher
    // to 4 lower is accepted, which rules out cliffs.
    if (!Line(p + up * w, d + up * w, nullptr, self) && Line(d + up * w, d - up * (2 * w), &hit, self) &&
        hit.collider->gameObject()->layer() != kWaterLayer) {
      d = hit.point;
      found = true;
    }
  }

  // The spread passes 360 after 25 failures in a row, at 375. The next call then discards its draw
  // and starts again from the narrow spread.
  if (rndAngle > 360) {
    rndAngle = 0;
    found = false;
  } else if (!found) {
    rndAngle += 15;
  }
  if (found) {
    rndAngle = 0;
    vectorTGT = d;
    return true;
  }
  SetMove(0);
  SetIdle(0);
  // Clearing the destination ends the plan and lets AICore choose again. A fleeing creature keeps
  // its old point, so that it does not stop in front of its pursuer.
  if (behavior != "ToFlee") vectorTGT = Vector3::zero();
  return false;
}

// ---- searches ----

bool shared::FindFood() {
  ::manager* m = manager.get();
  Transform* t = transform();
  Vector3 p = t->position();
  if (m && regime == "Carnivorous") {
    std::vector<GameObject*> near;
    // Neighbours reports in list order, so the first carcass in the list is taken, not the
    // nearest.
    m->Neighbours(p, foodMaxRange, near);
    for (GameObject* go : near) {
      shared* o = RecordOf(go);
      if (!o || o == this || !o->IsDead) continue;
      behavior = "ToEat";
      objectTGT = go;
      vectorTGT = CentreOf(go);
      return true;
    }
  } else if (Terrain* terrain = m ? m->terrain.get() : nullptr; terrain && terrain->terrainData) {
    float w = withersSize;
    Vector3 up = Vector3::up() * w;
    if (w > 8) {
      // Large herbivores browse the trees around them.
      for (int yaw = 0; yaw < 360; ++yaw) {
        Vector3 dir = Quaternion::Euler(0, static_cast<float>(yaw), 0) * Vector3::forward();
        RaycastHit hit;
        // Casts inwards, from 50 away back to the creature, one degree at a time, against the tree
        // layer only. The first bearing with a tree wins, and the hit point becomes the feeding
        // place.
        if (Line(p + dir * 50 + up, p + up, &hit, t->root(), m->treeLayer)) {
          behavior = "ToEat";
          vectorTGT = hit.point;
          return true;
        }
      }
    } else {
      const TerrainData& data = *terrain->terrainData;
      Vector3 o = terrain->GetPosition();
      const Vector3& size = data.size();
      int res = data.detailResolution();
      // Turns the position into a cell of the detail grid: 100 into a terrain 1000 wide with
      // resolution 512 gives 51.2, so cell 51. The loop converts back the same way, cell 47 lying
      // at about 91.8.
      int u = static_cast<int>((p.x - o.x) / size.x * static_cast<float>(res));
      int v = static_cast<int>((p.z - o.z) / size.z * static_cast<float>(res));
      for (int cv = v - 4; cv <= v - 1; ++cv) {
        for (int cu = u - 4; cu <= u - 1; ++cu) {
          for (int layer = 0; layer < data.detailLayerCount(); ++layer) {
            if (data.GetDetailDensity(layer, cu, cv) <= 0) continue;
            Vector3 at{static_cast<float>(cu) * size.x / static_cast<float>(res) + o.x, 0,
                       static_cast<float>(cv) * size.z / static_cast<float>(res) + o.z};
            // The sampled height is relative to the terrain, so the terrain's own height is added
            // to get a world position.
            at.y = terrain->SampleHeight(at) + o.y;
            if (!Line(p + up, at + up, nullptr, t->root())) behavior = "ToEat";
            vectorTGT = at;
            return true;
          }
        }
      }
    }
  }
  // Reached when nothing was found, and also without a manager or terrain. The zero vector lets
  // AICore go on to prey or to a random path.
  objectTGT.Reset();
  vectorTGT = Vector3::zero();
  return false;
}

bool shared::FindPrey() {
  ::manager* m = manager.get();
  if (!m) return false;
  Vector3 p = transform()->position();
  std::vector<GameObject*> near;
  m->Neighbours(p, preyMaxRange, near);
  GameObject* starving = nullptr;
  for (GameObject* go : near) {
    shared* o = RecordOf(go);
    if (!o || o == this) continue;
    // Swimmers and non-swimmers can hunt each other only when their heights differ by no more than
    // this creature's vertical scale.
    if (CanSwim != o->CanSwim && std::fabs(p.y - go->transform()->position().y) > scale.y) continue;
    // With withers at 2, herbivores below 6 are prey and end the search at once, while carnivores
    // of another species must stay below 3.
    if (o->regime == "Herbivorous" && o->withersSize < 3 * withersSize) {
      behavior = "ToHunt";
      objectTGT = go;
      vectorTGT = CentreOf(go);
      return true;
    }
    if (o->regime == "Carnivorous" && o->withersSize < 1.5f * withersSize && o->specie != specie) {
      // A rival carnivore will do, but a later herbivore or rival is preferred.
      behavior = "ToHunt";
      objectTGT = go;
      vectorTGT = CentreOf(go);
    } else if (Food == 0 && 3 * withersSize > o->withersSize) {
      // Only at Food 0 do the remaining creatures count, including its own kind. The last match in
      // the list is kept, and it replaces a rival chosen above.
      starving = go;
    }
  }
  // A rival chosen in the loop also ends here with false, its plan already written. AICore relies
  // on `vectorTGT`, not on this result.
  if (!starving) return false;
  objectTGT = starving;
  behavior = "ToHunt";
  vectorTGT = CentreOf(starving);
  return true;
}

bool shared::FindWater() {
  objectTGT.Reset();
  Transform* t = transform();
  const Transform* self = t->root();
  float w = withersSize;
  Vector3 p = t->position();
  Vector3 up = Vector3::up();
  // The ring radius grows by `w`, so a zero would never end the loop. With withers at 5 the rings
  // run from 5 to 195, 39 rings of 24 bearings, and inner rings are tried first.
  if (w > 0 && w < 200) {
    for (float R = w; R < waterMaxRange; R += w) {
      for (int yaw = 0; yaw < 360; yaw += 15) {
        Vector3 q = p + Quaternion::Euler(0, static_cast<float>(yaw), 0) * Vector3::forward() * R;
        RaycastHit hit;
        // The ray is the cheaper test and the answer is the same in either order.
        if (!DownRay(q + up * w, Vector3::down(), hit, self)) continue;
        if (hit.collider->gameObject()->layer() != kWaterLayer) continue;
        if (Line(p + up * w, q + up * w, nullptr, self)) continue;
        // Requires a bottom within one withers height below the surface, so water too deep to
        // stand in is passed over. Triggers are ignored and cannot pass for the bottom.
        if (!Physics::Linecast(hit.point, hit.point - up * w, Physics::AllLayers, QueryTriggerInteraction::Ignore))
          continue;
        behavior = "ToDrink";
        vectorTGT = hit.point;
        return true;
      }
    }
  }
  vectorTGT = Vector3::zero();
  return false;
}

bool shared::FollowFriend(shared* o, GameObject* go, bool custom) {
  // Joins what the friend is doing by copying its target and point, unless the friend is after
  // this very creature. Food and drink are shared only below 75; otherwise the friend itself
  // becomes the goal.
  if (EndsWith(o->behavior, "Hunt") && o->objectTGT.get() != gameObject()) {
    objectTGT = o->objectTGT;
    behavior = custom ? (regime == "Carnivorous" ? "ToHunt" : "Battle") : "ToHunt";
    vectorTGT = o->vectorTGT;
  } else if (o->behavior == "Battle" && o->objectTGT.get() != gameObject()) {
    behavior = "Battle";
    objectTGT = o->objectTGT;
    vectorTGT = o->vectorTGT;
  } else if (EndsWith(o->behavior, "Eat") && Food < 75) {
    objectTGT = o->objectTGT;
    vectorTGT = o->vectorTGT;
    behavior = "ToEat";
  } else if (EndsWith(o->behavior, "Drink") && Water < 75) {
    behavior = "ToDrink";
    vectorTGT = o->vectorTGT;
  } else {
    lookTGT = go;
    objectTGT = go;
    behavior = custom ? "ToFriend" : "ToHerd";
    vectorTGT = CentreOf(go);
  }
  return true;
}

bool shared::FindFriend() {
  ::manager* m = manager.get();
  if (m) {
    Vector3 p = transform()->position();
    std::vector<GameObject*> near;
    m->Neighbours(p, friendMaxRange, near);
    float nearest = 25 * scale.x;
    for (GameObject* go : near) {
      shared* o = RecordOf(go);
      if (!o || o == this || o->IsDead || o->specie != specie || o->IsInWater != CanSwim) continue;
      // Despite its name, `nearest` is a lower bound: friends closer than this are skipped as
      // already together. At scale 2, only those from 50 up to the search range of 200 are
      // followed.
      if (Vector3::Distance(p, go->transform()->position()) < nearest) continue;
      return FollowFriend(o, go, false);
    }
  }
  objectTGT.Reset();
  vectorTGT = Vector3::zero();
  return false;
}

bool shared::FindCustomTarget() {
  // Targets are examined only on a vital tick. True in the other frames skips FindEnemy, which
  // would do nothing then anyway.
  if (loop != 0) return true;
  Vector3 p = transform()->position();
  for (size_t i = 0; i < TargetEditor.size();) {
    GameObject* go = TargetEditor[i]._Object.get();
    if (!go) {
      // Removes entries whose object is gone. The index stays put because the next entry moves
      // into this place.
      TargetEditor.erase(TargetEditor.begin() + static_cast<long>(i));
      continue;
    }
    const _TargetEditor& entry = TargetEditor[i];
    ++i;
    float dist = Vector3::Distance(p, go->transform()->position());
    if (entry.MaxRange != 0 && dist > static_cast<float>(entry.MaxRange)) continue;
    if (entry._TargetType == TargetType::Friend) {
      if (dist < 10 * Size()) continue;
      if (shared* o = RecordOf(go)) return FollowFriend(o, go, true);
      objectTGT = go;
      lookTGT = go;
      vectorTGT = go->transform()->position();
      behavior = "ToFriend";
      return true;
    }
    if (CanAttack) {
      objectTGT = go;
      vectorTGT = go->transform()->position();
      // "Battle" gives up on a creature more than 50 away, so a distant enemy is first approached
      // with "ToTarget".
      behavior = dist > 50 ? "ToTarget" : "Battle";
      return true;
    }
    if (dist < 50) {
      objectTGT = go;
      behavior = "ToFlee";
      FindPath(true);
      return true;
    }
  }
  return false;
}

void shared::ConfrontEnemy(shared* o, GameObject* go) {
  // Fights only when more than two thirds of the opponent's size and above 25 Health, below which
  // "Battle" would turn to flight. At scale 1, an opponent of 1.4 is fought and one of 1.6 is fled
  // from.
  if (scale.z > o->scale.z / 1.5f && Health > 25) {
    behavior = "Battle";
    objectTGT = go;
    vectorTGT = go->transform()->position();
  } else {
    behavior = "ToFlee";
    objectTGT = go;
    FindPath(true);
  }
}

bool shared::FindEnemy() {
  if (loop != 0) return false;
  // A creature already hunting, fighting or fleeing is not diverted. "Contest" is missing from the
  // list, so a real threat interrupts a ritual fight.
  if (behavior == "ToFlee" || behavior == "Battle" || behavior == "ToTarget" || EndsWith(behavior, "Hunt"))
    return false;
  ::manager* m = manager.get();
  if (!m) return false;
  std::vector<GameObject*> near;
  m->Neighbours(transform()->position(), enemyMaxRange, near);
  bool carnivore = regime == "Carnivorous";
  GameObject* self = gameObject();
  for (GameObject* go : near) {
    shared* o = RecordOf(go);
    if (!o || o == this || o->Health <= 0) continue;
    bool targetsMe = o->objectTGT.get() == self;
    bool otherCarnivore = o->regime == "Carnivorous";
    if (carnivore) {
      if (otherCarnivore && (EndsWith(o->behavior, "Hunt") || o->behavior == "Battle") &&
          (o->specie != specie || targetsMe)) {
        ConfrontEnemy(o, go);
        return true;
      }
      if (o->regime == "Herbivorous" && o->behavior == "Battle" && targetsMe && scale.z > o->scale.z / 3) {
        behavior = "ToFlee";
        behaviorCount = 2500;
        objectTGT = go;
        FindPath(true);
        return true;
      }
    } else {
      // A hunting carnivore is a threat to every non-carnivore near it, whoever its prey is; one
      // in "Battle" only to its own target. Fighting back further down still requires being the
      // target.
      bool threat = otherCarnivore && (EndsWith(o->behavior, "Hunt") || (o->behavior == "Battle" && targetsMe));
      if (!threat) continue;
      if (CanAttack && scale.z > o->scale.z / 3 && Health > 25 && targetsMe) {
        behavior = "Battle";
        behaviorCount = 2500;
        objectTGT = go;
        vectorTGT = CentreOf(go);
        return true;
      }
      if (o->behavior != "ToFlee") {
        behavior = "ToFlee";
        behaviorCount = 2500;
        objectTGT = go;
        FindPath(true);
        return true;
      }
    }
  }
  return false;
}

void shared::ResetTarget() {
  WalkSceneLink* hud = CreatureSceneHooks::Current().walkScene();
  shared* player = hud ? hud->PlayerShared() : nullptr;
  if (!player) return;
  // Takes effect through FindCustomTarget on a later vital tick. Its range of 50 means a creature
  // that can attack goes straight to "Battle" and the others flee. Without a walk scene or a
  // player nothing is added.
  TargetEditor.push_back({player->gameObject(), TargetType::Enemy, 50});
}
