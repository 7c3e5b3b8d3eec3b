/*
 * Runs one dinosaur from a species table: the table names its bones, clips, animation rules and
 * limits, and this code carries them out. Create binds all of that once and sets ready_, without
 * which the handlers do nothing. Update turns the stick and touch drags into camera and body yaw;
 * FixedUpdate applies forces and then the table's rows for the playing animation states;
 * LateUpdate bends the animated pose, runs the leg solver and passes on AI or player input. The
 * creature record `shared` carries state between these stages, and `reset`, set by a row in the
 * physics step, tells LateUpdate to relax the look.
 */
#include "island/SpeciesController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

namespace island {

using namespace engine;

// The full state names are built once here, because the rules compare them many times in each
// physics step.
SpeciesController::SpeciesController(const SpeciesTable& table)
    : MAXYAW(table.MAXYAW), MAXPITCH(table.MAXPITCH), MAXCROUCH(table.MAXCROUCH), ANGT(table.ANGT), table_(table) {
  for (const std::string& s : table_.StateNames()) fullNames_[s] = StateName(s);
}

// Returns a reference to a stored string on both paths, so a lookup builds no new string. A state
// used by a rule must be among the table's StateNames() to be found.
const std::string& SpeciesController::Full(const std::string& shortName) const {
  auto it = fullNames_.find(shortName);
  if (it != fullNames_.end()) return it->second;
  static const std::string kNone;  // immutable: a name no state carries
  return kNone;
}

Transform* SpeciesController::Bone(const std::string& field) const {
  auto it = bones.find(field);
  return it == bones.end() ? nullptr : it->second.get();
}

SpeciesController::ClipPtr SpeciesController::Clip(const std::string& field) const {
  auto it = clips.find(field);
  return it == clips.end() ? nullptr : it->second;
}

// An index outside the list, negative ones included, gives null, and the sound code then leaves
// that source alone.
AudioSource* SpeciesController::Source(int index) const {
  return index >= 0 && index < static_cast<int>(source.size()) ? source[index].get() : nullptr;
}

// ---- creation ---------------------------------------------------------------------------

void SpeciesController::Start() { Create(); }

// created_ is set before anything can fail, so a second call does nothing and a failed setup is
// not tried again. Whatever is missing is gathered into one text, so a single error names the lot.
void SpeciesController::Create() {
  if (created_) return;
  created_ = true;
  GameObject* go = gameObject();
  shared = go->GetComponent<::shared>();
  body = go->GetComponent<Rigidbody>();
  anm = go->GetComponent<Animator>();
  source.clear();
  for (AudioSource* s : go->GetComponents<AudioSource>()) source.push_back(s);
  std::string missing;
  if (!shared) missing += " the creature record";
  if (!body) missing += " a rigid body";
  if (!anm) missing += " an animator";
  // Bones are found by path under this object, or, with bonesOnObject, must already be in `bones`
  // when this runs.
  if (!table_.bonesOnObject) {
    for (const BoneField& b : table_.bones) {
      Transform* t = transform()->Find(b.path);
      if (t) bones[b.field] = t;
      else missing += " \"" + b.path + "\"";
    }
  }
  // Looks a bone up by field and notes it if absent. Searching the text so far keeps a bone that
  // is wanted twice, such as a head that is also in the look chain, from being listed twice.
  auto need = [&](const std::string& field) -> Transform* {
    Transform* t = Bone(field);
    if (!t && missing.find(field) == std::string::npos && table_.bonesOnObject) missing += " bone " + field;
    return t;
  };
  for (const std::string& f : table_.lookChain) look_.push_back(need(f));
  for (const std::string& f : table_.tail) tail_.push_back(need(f));
  head_ = need("Head");
  if (table_.armsFollowPitch) {
    arm1_ = need("Arm1");
    arm2_ = need("Arm2");
  }
  // The order of these names is the argument order of the solver calls in RunIk, which index ik_
  // by number: twelve entries for a quadruped, eight for a biped. Moving a name here would hand a
  // solver the wrong joint.
  const std::vector<std::string>* ikFields = nullptr;
  static const std::vector<std::string> kQuad = {"Right_Arm0", "Right_Arm1", "Right_Hand", "Left_Arm0",
                                                 "Left_Arm1",  "Left_Hand",  "Right_Hips", "Right_Leg",
                                                 "Right_Foot", "Left_Hips",  "Left_Leg",   "Left_Foot"};
  static const std::vector<std::string> kBiped = {"Right_Hips", "Right_Leg", "Right_Foot0", "Right_Foot1",
                                                  "Left_Hips",  "Left_Leg",  "Left_Foot0",  "Left_Foot1"};
  if (table_.ik == IkKind::Quad) ikFields = &kQuad;
  else if (table_.ik != IkKind::None) ikFields = &kBiped;
  if (ikFields)
    for (const std::string& f : *ikFields) ik_.push_back(need(f));
  if (!missing.empty()) {
    // ready_ stays false, so the null bones and components gathered above are not used by the
    // handlers.
    Log::Error(table_.className + " on " + go->name() + " cannot run: missing" + missing);
    return;
  }
  ready_ = true;
}

// ---- every frame: stick, camera, drags -----------------------------------------------------

void SpeciesController::Update() {
  if (!ready_ || !table_.playerInput) return;
  // Comes before the drags, which read the CanXValue it sets for this frame.
  StickAndCamera();
  // The drags steer the camera behind the player's own dinosaur only.
  if (!shared->IsPlayer || !Input::State().touchControlsEnabled) return;
  if (table_.touch == TouchScheme::Current) TouchDragCurrent();
  else if (table_.touch == TouchScheme::Older) TouchDragOlder();
}

Vector2 SpeciesController::Stick() const {
  // A computer-driven dinosaur on a player's controller must not follow the player's
  // hand: for it the stick is always let go.
  return shared->IsPlayer ? ::shared::PlayerStick() : Vector2{};
}

// Swings the camera sideways with the stick and turns the body toward where the camera looks.
// CanXValue ends up false while the stick is pushed, so a drag by another finger then changes only
// the camera's height and does not add to the sideways swing. A dead dinosaur has its velocity
// zeroed and its stick read as centred.
void SpeciesController::StickAndCamera() {
  Vector2 stick;
  if (shared->IsDead) body->SetVelocity(Vector3::zero());
  else stick = Stick();
  CanXValue = true;
  if (stick.x == 0 && stick.y == 0) return;
  // Added per frame, not scaled by frame time: the stick swings the camera at the
  // frame rate, as the touch drags do.
  if (stick.x != 0 && freeLookCam) freeLookCam->xAxis.value += 2 * stick.x;
  if (CameraTrans) {
    Vector3 e = transform()->eulerAngles();
    float goal = CameraTrans->eulerAngles().y;
    // The share of the remaining angle covered this frame. A rate of 5 at 0.02 s gives 0.1; from
    // 350 toward 10 degrees, DeltaAngle takes the short way of +20, so the yaw becomes 352. The
    // clamp keeps a long frame from turning past the goal.
    float k = Mathf::Clamp01(table_.bodyYawRate * Time::deltaTime());
    float yaw = e.y + Mathf::DeltaAngle(e.y, goal) * k;
    transform()->SetRotation(Quaternion::Euler(e.x, yaw, e.z));
  }
  CanXValue = false;
}

// The index is a place in this frame's touch list, while the interface test wants the finger's id.
bool SpeciesController::IsCanTouch(int index) const {
  if (index < 0 || index >= Input::touchCount()) return false;
  return !Input::IsPointerOverUI(Input::GetTouch(index).fingerId);
}

// The touch delta is already the distance moved since the last frame, so frame time plays no part.
// A drag of 10 right and 10 up adds 3 to the x axis and takes 0.02 off the y axis.
void SpeciesController::TouchMove(int index) {
  if (index < 0 || index >= Input::touchCount()) return;
  touchDeltaPosition = Input::GetTouch(index).deltaPosition;
  if (CanXValue) {
    _move_value = 0.3f * touchDeltaPosition.x;
    if (freeLookCam) freeLookCam->xAxis.value += _move_value;
  }
  _move_value2 = touchDeltaPosition.y;
  if (freeLookCam) freeLookCam->yAxis.value += -0.002f * _move_value2;
}

// The first accepted finger drives the camera; with two fingers down the other one is
// free to work the stick.
void SpeciesController::TouchDragCurrent() {
  // OneFingerTouched and TwoFingerTouched remember earlier finger counts, so a finger joining or
  // leaving can be noticed. The fingerCanTouch flags say which place in the touch list owns the
  // camera, and IsTouchBegin says whether a drag is under way.
  const int count = Input::touchCount();
  if (count == 0) {
    fingerCanTouch_1 = fingerCanTouch_2 = false;
    return;
  }
  if (count == 1) {
    fingerCanTouch_2 = false;
    OneFingerTouched = true;
    // After two fingers, the touch now at index 0 may be the one that was on the stick. The drag
    // is dropped, and the Moved case below takes it up again only if this finger is off the
    // interface.
    if (TwoFingerTouched && IsTouchBegin) IsTouchBegin = false;
    switch (Input::GetTouch(0).phase) {
      case TouchPhase::Began:
        IsTouchBegin = IsCanTouch(0);
        break;
      case TouchPhase::Moved:
        if (IsTouchBegin) {
          TouchMove(0);
        } else if (TwoFingerTouched) {
          // This move only hands the drag over; the camera follows from the next one.
          TwoFingerTouched = false;
          if (IsCanTouch(0)) IsTouchBegin = fingerCanTouch_1 = true;
        }
        break;
      case TouchPhase::Ended:
        OneFingerTouched = false;
        IsTouchBegin = false;
        break;
      default: break;
    }
    return;
  }
  TwoFingerTouched = true;
  // Runs once when a second finger joins a single one, and picks the camera's owner again. The
  // first finger is preferred; if both are on the interface, neither gets it.
  if (OneFingerTouched) {
    OneFingerTouched = false;
    if (IsCanTouch(0)) fingerCanTouch_1 = true;
    else if (IsCanTouch(1)) fingerCanTouch_2 = true;
    else return;
    IsTouchBegin = true;
  }
  switch (Input::GetTouch(0).phase) {
    case TouchPhase::Began:
      fingerCanTouch_1 = false;
      if (!IsCanTouch(0)) return;
      fingerCanTouch_1 = IsTouchBegin = true;
      break;
    case TouchPhase::Moved:
      if (fingerCanTouch_1) TouchMove(0);
      break;
    case TouchPhase::Ended:
      fingerCanTouch_1 = IsTouchBegin = false;
      break;
    default: break;
  }
  switch (Input::GetTouch(1).phase) {
    case TouchPhase::Began:
      fingerCanTouch_2 = false;
      // The second finger gets the camera only while the first does not have it, so two fingers do
      // not both add their movement.
      if (!fingerCanTouch_1 && IsCanTouch(1)) fingerCanTouch_2 = IsTouchBegin = true;
      break;
    case TouchPhase::Moved:
      if (fingerCanTouch_2 && !fingerCanTouch_1) TouchMove(1);
      break;
    case TouchPhase::Ended:
      fingerCanTouch_2 = IsTouchBegin = false;
      break;
    default: break;
  }
}

void SpeciesController::TouchBegin(const Vector3& position) {
  _begin_point = position;
  IsTouchBegin = true;
}

// Applies the movement since the last seen position and then makes this position the new start.
// From x = 100 to 110 adds 3 to the x axis, and a second call at 110 adds nothing. If no drag is
// under way, the call only sets the start, so the camera does not jump.
void SpeciesController::TouchMove(const Vector3& position) {
  if (IsTouchBegin) {
    _move_value = _move_value2 = 0;
    if (CanXValue) {
      _move_value = 0.3f * (position.x - _begin_point.x);
      if (freeLookCam) freeLookCam->xAxis.value += _move_value;
    }
    _move_value2 = position.y - _begin_point.y;
    if (freeLookCam) freeLookCam->yAxis.value += -0.002f * _move_value2;
  } else {
    IsTouchBegin = true;
  }
  _begin_point = position;
}

// Drags measured from the last seen position of the dragging finger.
void SpeciesController::TouchDragOlder() {
  // Here the interface is tested on moves as well as on the first touch, so a finger that slides
  // onto a control stops steering the camera.
  const int count = Input::touchCount();
  if (count == 0) return;
  auto at = [](const Touch& t) { return Vector3{t.position.x, t.position.y, 0}; };
  auto overUi = [](const Touch& t) { return Input::IsPointerOverUI(t.fingerId); };
  Touch t0 = Input::GetTouch(0);
  if (count == 1) {
    switch (t0.phase) {
      case TouchPhase::Began:
        if (overUi(t0)) {
          IsTouchBegin = fingerCanTouch_1 = false;
        } else {
          fingerCanTouch_1 = true;
          TouchBegin(at(t0));
        }
        break;
      case TouchPhase::Moved:
        if (!fingerCanTouch_1) break;
        if (!overUi(t0)) TouchMove(at(t0));
        else IsTouchBegin = fingerCanTouch_1 = false;
        break;
      case TouchPhase::Ended:
        fingerCanTouch_1 = IsTouchBegin = false;
        break;
      default: break;
    }
    return;
  }
  switch (t0.phase) {
    case TouchPhase::Began:
      IsTouchBegin = false;
      if (overUi(t0)) {
        fingerCanTouch_1 = false;
        return;
      }
      fingerCanTouch_1 = true;
      TouchBegin(at(t0));
      break;
    case TouchPhase::Moved:
      if (!fingerCanTouch_1) break;
      if (overUi(t0)) {
        // With two fingers down, ownership is kept: once the finger leaves the interface,
        // TouchMove starts again from where it then is.
        IsTouchBegin = false;
        return;
      }
      TouchMove(at(t0));
      break;
    case TouchPhase::Ended:
      fingerCanTouch_1 = IsTouchBegin = false;
      break;
    default: break;
  }
  Touch t1 = Input::GetTouch(1);
  // A second finger is accepted only while the first does not own the camera.
  if (t1.phase == TouchPhase::Began && !fingerCanTouch_1) {
    IsTouchBegin = false;
    if (overUi(t1)) {
      fingerCanTouch_2 = false;
    } else {
      fingerCanTouch_2 = true;
      TouchBegin(at(t1));
    }
  } else if (fingerCanTouch_2 && t1.phase == TouchPhase::Moved) {
    if (!overUi(t1)) TouchMove(at(t1));
    else IsTouchBegin = false;
  } else if (t1.phase == TouchPhase::Ended) {
    fingerCanTouch_2 = IsTouchBegin = false;
  }
}

// ---- every physics step --------------------------------------------------------------------

void SpeciesController::FixedUpdate() {
  if (!ready_) return;
  // An inactive creature's body is put to sleep, and its forces and rules are skipped.
  if (!shared->IsActive) {
    body->Sleep();
    return;
  }
  // These flags hold for one step. They are cleared here and set again by the rows below, so each
  // ends by itself once no playing state asks for it.
  reset = false;
  shared->IsAttacking = false;
  shared->IsConstrained = false;
  if (table_.clearsSideAttack) shared->HasSideAttack = false;
  if (table_.clearsJumping) shared->IsJumping = false;
  // Both states are read once, so the rows of this step judge the same pair.
  AnimatorStateInfo cur = anm->GetCurrentAnimatorStateInfo(0);
  AnimatorStateInfo next = anm->GetNextAnimatorStateInfo(0);

  // Set anew in each step and before the rows, so a Damping effect replaces the drag for its own
  // step only.
  if (shared->IsInWater) {
    body->SetMass(10);
    body->SetDrag(1);
    body->SetAngularDrag(1);
  } else {
    body->SetMass(1);
    body->SetDrag(4);
    body->SetAngularDrag(4);
  }
  // Must precede the rows, since their ForceDir effects push along the `dir` it sets.
  Forces(cur);
  if (table_.playerInput) MoveFixedUpdate(cur);

  if (RunDeathRow(cur, next) && table_.death.endsStep) return;
  // In each group the first matching row runs and the rest are passed over, so row order is
  // priority. Groups are independent of one another, except that a row with an End effect stops
  // the whole step, later groups included.
  for (const Group& group : table_.groups)
    for (const Row& row : group)
      if (Matches(row.match, cur, next)) {
        if (!RunRow(row, cur, next)) return;
        break;
      }
}

// Holds the body at its height: a spring on the ground, another in water, a downward push in the
// air. `dir` is renewed on the ground and in water but not in the air, so a leaping dinosaur keeps
// the heading it took off with.
void SpeciesController::Forces(const AnimatorStateInfo&) {
  const float height = transform()->position().y;
  const bool jumper = table_.hasOnGroundParameter;
  const bool water =
      table_.waterTest == WaterTest::InOrOnWater ? shared->IsInWater || shared->IsOnWater : shared->IsInWater;
  if (shared->IsOnGround) {
    // At height 1.9 over ground at 2, a kGround of 100 pushes up with 10; above the ground
    // altitude the sign turns and it pulls down.
    dir = transform()->forward();
    // A spring toward the ground altitude the record found under the feet.
    body->AddForce(Vector3::up() * ((shared->posY - height) * table_.kGround));
    if (jumper) anm->SetBool("OnGround", true);
  } else if (water) {
    dir = transform()->forward();
    if (shared->Health != 0) {
      // A computer-driven dinosaur is made to swim here. The player's own is left to its input
      // unless the table says otherwise.
      if (table_.moveTwoInWaterAlways || !shared->IsPlayer) anm->SetInteger("Move", 2);
      body->AddForce(Vector3::up() * ((shared->posY - height) * table_.kWater));
      // Charged per physics step: a hundred steps in water cost one point of health.
      shared->Health -= 0.01f;
    } else {
      body->AddForce(Vector3::down() * 8);
    }
  } else {
    // Blends from dir.y to fAir by airT: with dir.y 0, fAir 20 and airT 0.5 the push is 10.
    body->AddForce(Vector3::down() * (dir.y + (table_.fAir - dir.y) * table_.airT));
    if (jumper) anm->SetBool("OnGround", false);
  }
}

void SpeciesController::MoveFixedUpdate(const AnimatorStateInfo& current) {
  // A dead dinosaur takes no orders: the stick reads as let go, so the body does not
  // slide along the ground while the frame handler holds it still.
  float y = shared->IsDead ? 0.0f : Stick().y;
  // The table's blocked states are checked against the current state only, so a blend toward one
  // does not stop the body yet.
  bool blocked = false;
  for (const std::string& s : table_.blocked)
    if (current.IsName(Full(s))) blocked = true;
  if (blocked || y == 0) {
    // Sideways speed is dropped at once, while the vertical speed is kept so that the springs and
    // the fall go on working.
    MoveVec = {0, body->velocity().y, 0};
    body->SetVelocity(MoveVec);
    return;
  }
  Vector3 forward = transform()->forward();
  // Backward force grows with the stick, forward force has two levels. With MoveSpeed 10, y = -0.5
  // gives -2.5, y = 0.3 gives 20 and y = 0.5 gives 40.
  if (y < 0) MoveVec = forward * (y * MoveSpeed * 0.5f);
  else if (y < 0.5f) MoveVec = forward * (2 * MoveSpeed);
  else MoveVec = forward * (4 * MoveSpeed);
  body->AddForce(MoveVec);
}

// The time window applies to the current state only and excludes both ends. The state being
// blended in counts as soon as the blend starts, whatever the window says.
bool SpeciesController::Holds(const StateTest& test, const AnimatorStateInfo& cur, const AnimatorStateInfo& next) const {
  const std::string& name = Full(test.state);
  bool hit = false;
  if (test.which != Which::Next && cur.IsName(name)) {
    hit = cur.normalizedTime > test.tAbove && cur.normalizedTime < test.tBelow;
  }
  if (!hit && test.which != Which::Cur && next.valid && next.IsName(name)) hit = true;
  return hit;
}

// True when at least one test holds, so an empty list is false. A clause with an empty `unless` is
// therefore not held back, while one with an empty `when` does not pass.
bool SpeciesController::Matches(const std::vector<StateTest>& any, const AnimatorStateInfo& cur,
                                const AnimatorStateInfo& next) const {
  for (const StateTest& t : any)
    if (Holds(t, cur, next)) return true;
  return false;
}

// Tells whether an idleA or death state plays, which lets FixedUpdate end the step early. Idle
// states also count while being blended in; a death counts only once it is current, and only a
// death has effects.
bool SpeciesController::RunDeathRow(const AnimatorStateInfo& cur, const AnimatorStateInfo& next) {
  const DeathRow& d = table_.death;
  bool idle = false;
  for (const std::string& s : d.idleA)
    if (cur.IsName(Full(s)) || (next.valid && next.IsName(Full(s)))) idle = true;
  const std::string* death = nullptr;
  for (const std::string& s : d.deaths)
    if (cur.IsName(Full(s))) death = &s;
  if (!idle && !death) return false;
  if (death) {
    reset = true;
    shared->IsConstrained = true;
    // The sounds stop once IsDead is set, which PlayCue does when it plays a cue of the Die kind.
    if (!shared->IsDead) {
      PlaySound(d.cry, d.cryFrame);
      PlaySound("Die", *death == "Die2" ? 10 : 12);
    }
  }
  return true;
}

// Runs a row's clauses in order, with chainTaken as the memory of an if / else-if / else chain. If
// starts a new chain and Always leaves the current one as it was. When an If fails and the ElseIf
// after it holds, later ElseIf and Else clauses are skipped until the next If.
bool SpeciesController::RunRow(const Row& row, const AnimatorStateInfo& cur, const AnimatorStateInfo& next) {
  bool chainTaken = false;
  for (const Clause& c : row.clauses) {
    auto test = [&] {
      if (c.who == Who::Player && !shared->IsPlayer) return false;
      if (c.who == Who::NotPlayer && shared->IsPlayer) return false;
      return Matches(c.when, cur, next) && !Matches(c.unless, cur, next);
    };
    bool apply = false;
    switch (c.kind) {
      case Clause::Always: apply = true; break;
      case Clause::If: apply = chainTaken = test(); break;
      case Clause::ElseIf:
        apply = !chainTaken && test();
        chainTaken = chainTaken || apply;
        break;
      case Clause::Else:
        apply = !chainTaken;
        chainTaken = true;
        break;
    }
    if (!apply) continue;
    // An End effect drops the effects and clauses still to come, and the false is passed up to
    // FixedUpdate.
    for (const Effect& e : c.effects)
      if (!Apply(e)) return false;
  }
  return true;
}

void SpeciesController::TurnBody(float degrees) {
  if (degrees != 0) transform()->Rotate(Vector3{0, degrees, 0}, Space::Self);
}

// Forces grow with the body's scale, and those along the ground also with the animation speed. An
// amount of 20 at scale 0.5 and speed 2 pushes with 20, but ForceUp with only 10. The result is
// false only for End.
bool SpeciesController::Apply(const Effect& e) {
  const float scale = transform()->localScale().x;
  switch (e.fx) {
    case Fx::Reset: reset = true; break;
    case Fx::Constrained: shared->IsConstrained = true; break;
    case Fx::Attacking: shared->IsAttacking = true; break;
    case Fx::SideAttack: shared->HasSideAttack = true; break;
    case Fx::Jumping: shared->IsJumping = true; break;
    case Fx::AliveAgain: shared->IsDead = false; break;
    case Fx::Cue:
      // PlaySound compares each listed frame with the current one, so at most one of these calls
      // is heard.
      for (int f : e.frames) PlaySound(e.cue, f);
      break;
    case Fx::StepByTime: PlaySoundStep(); break;
    case Fx::Turn: TurnBody(e.amount); break;
    case Fx::TurnByParam: TurnBody(anm->GetFloat("Turn") * e.amount); break;
    case Fx::ForceUp: body->AddForce(Vector3::up() * (e.amount * scale)); break;
    case Fx::ForceDir: body->AddForce(dir * (e.amount * scale * anm->speed)); break;
    case Fx::ForceForward: body->AddForce(transform()->forward() * (e.amount * scale * anm->speed)); break;
    case Fx::ForceRight: body->AddForce(transform()->right() * (e.amount * scale * anm->speed)); break;
    case Fx::Damping: body->SetDrag(e.amount); break;
    // Clears upward speed as well as downward; the horizontal part is kept.
    case Fx::StopFall: {
      Vector3 v = body->velocity();
      body->SetVelocity({v.x, 0, v.z});
      break;
    }
    case Fx::End: return false;
  }
  return true;
}

// ---- sounds --------------------------------------------------------------------------------

void SpeciesController::PlaySound(const std::string& name, int frame) {
  // Several physics steps can fall on one animation frame; lastframe lets a frame sound only once.
  // It also means that of two cues asked for on the same frame, the first one called wins. An
  // unknown cue name does not use the frame up.
  if (!shared || shared->currframe != static_cast<float>(frame) || shared->lastframe == shared->currframe) return;
  const CueDef* cue = table_.FindCue(name);
  if (!cue) return;
  PlayCue(*cue);
  shared->lastframe = shared->currframe;
}

void SpeciesController::PlayCue(const CueDef& cue) {
  // The pitch may be set on a different source from the one that plays the clip.
  if (AudioSource* p = Source(cue.pitchSource)) p->pitch = Random::Range(cue.pitch.lo, cue.pitch.hi);
  ClipPtr clip;
  Range volume = cue.volume;
  switch (cue.kind) {
    case CueKind::Clips:
      if (!cue.clips.empty()) clip = Clip(cue.clips[Random::Range(0, static_cast<int>(cue.clips.size()))]);
      break;
    case CueKind::Step:
      // Being in the water goes before being on its surface, and both before the ground. In the
      // air no clip is chosen and the step is silent.
      if (shared->IsInWater) {
        clip = Clip("Waterflush");
      } else if (shared->IsOnWater) {
        clip = Clip(cue.splash);
      } else if (shared->IsOnGround) {
        clip = Clip(cue.clips.front());
        Range ground = shared->IsPlayer ? cue.playerGroundVolume : cue.groundVolume;
        // A negative lower bound means the cue has no ground volume of its own, and its general
        // volume stays.
        if (ground.lo >= 0) volume = ground;
      }
      break;
    case CueKind::Surface:
    // Both kinds take the first clip, so a cue of either kind needs at least one.
    case CueKind::Die: clip = Clip(shared->IsOnWater ? cue.splash : cue.clips.front()); break;
  }
  AudioSource* s = Source(cue.source);
  if (clip && s) s->PlayOneShot(clip, Random::Range(volume.lo, volume.hi));
  // Does not depend on the sound: a missing clip or source still leaves the dinosaur dead.
  if (cue.kind == CueKind::Die) shared->IsDead = true;
}

// Plays a step about twice a second while a row asks for it. Time adds up only in steps that apply
// StepByTime, and what was gathered is kept when the state changes.
void SpeciesController::PlaySoundStep() {
  StepTime += Time::deltaTime();
  // A hair of tolerance: twenty-five physics steps of 0.02 s add up to a shade under 0.5.
  if (StepTime < 0.5f - 1e-4f) return;
  StepTime = 0;
  AudioSource* s = Source(1);
  ClipPtr clip = Clip(table_.runningStepClip);
  if (s && clip) s->PlayOneShot(clip, Random::Range(table_.runningStepVolume.lo, table_.runningStepVolume.hi));
}

// ---- after animation -----------------------------------------------------------------------

namespace {

// Our rigs' bones rest in the body's own axes (x to the right, y up, z forward), so a
// nod is about x, a turn about y and a twist about z. Each species' look formula is
// written for bones that lie otherwise; its nod, turn and twist terms go onto ours.
// (The Allosaurus' formula is already in our axes.) A positive spineX then turns the
// head to the right, a negative spineY lowers it.
Vector3 OnOurBones(LookFormula f, const Vector3& e) {
  switch (f) {
    case LookFormula::QuadAnky:
    // For QuadAnky with spineX 10 and spineY 5, BendLook's e is (5, -2, -10), which becomes a nod
    // of -5, a turn of 10 and a twist of -2.
    case LookFormula::QuadProto: return {-e.x, -e.z, e.y};
    // Subtracting e.z takes the turn out again and leaves the twist. With spineX 10 and spineY 4,
    // e is (4, -12, -10) and the result is (-4, 10, -2).
    case LookFormula::QuadPara: return {-e.x, -e.z, e.y - e.z};  // its turn also sits in y
    case LookFormula::SmallBiped:
    case LookFormula::LargeBiped: return {e.x, -e.z, e.y};
    case LookFormula::Allosaurus: return e;
    case LookFormula::Absolute: return {e.z, e.y, e.x};
  }
  return e;
}

}  // namespace

// Works on the pose the animator has just set, so the bends are added afresh each frame instead of
// piling up. The look angles are eased first, then applied to the bones, and only then do the leg
// solver and the ground probe run, so they see the bent body. Input for the animator comes last.
void SpeciesController::LateUpdate() {
  if (!ready_) return;
  if (!shared->IsActive || (table_.testsVisible && !shared->IsVisible)) return;
  shared->crouch_max = MAXCROUCH;
  shared->yaw_max = MAXYAW;
  shared->pitch_max = MAXPITCH;
  shared->ang_t = ANGT;

  const bool quad = table_.QuadrupedRule();
  // These are shares of the remaining distance per frame. With ANGT 0.3, a quadruped covers 0.3 of
  // the way to its goal each frame and a biped 0.1, so bipeds turn their heads more gently.
  const float lookRate = quad ? ANGT : ANGT / 3;
  const float relaxRate = quad ? ANGT : ANGT / 3;
  const float turnRelax = quad ? 3 * ANGT : ANGT / 3;
  // A hit counts down one per frame and nods the head's first child by the rest: from 5 the angles
  // are 4, 3, 2, 1 and 0. Meanwhile the look angles hold still.
  if (shared->lastHit != 0) {
    shared->lastHit -= 1;
    // The Quad look formulas have their x negated by OnOurBones; the -1 cancels that, so the nod
    // goes the same way as a biped's.
    const float s = quad ? -1.0f : 1.0f;
    if (head_->childCount() > 0) {
      Transform* c = head_->GetChild(0);
      c->SetLocalRotation(c->localRotation() * Quaternion::Euler(OnOurBones(table_.look, {s * shared->lastHit, 0, 0})));
    }
    // Half the species' crouch, scaled to the body, taken at once without easing.
    crouch = transform()->localScale().x * MAXCROUCH / 2;
  } else if (reset) {
    // A state that asked for `reset` needs the body straight, so the turn parameter, crouch and
    // look all ease back to zero.
    anm->SetFloat("Turn", Mathf::Lerp(anm->GetFloat("Turn"), 0, turnRelax));
    crouch = Mathf::Lerp(crouch, 0, relaxRate);
    spineX = Mathf::Lerp(spineX, 0, relaxRate);
    spineY = Mathf::Lerp(spineY, 0, relaxRate);
  } else {
    // The goals are read back from the record's crouch_T, spineX_T and spineY_T. With a rate of
    // 0.1 and a goal of 30, spineX goes from 0 to 3, then to 5.7.
    shared->TargetLooking(spineX, spineY, crouch);
    crouch = Mathf::Lerp(crouch, shared->crouch_T, ANGT);
    spineX = Mathf::Lerp(spineX, shared->spineX_T, lookRate);
    spineY = Mathf::Lerp(spineY, shared->spineY_T, lookRate);
  }
  // Taken before BendLook, so it is the animated head position without the look added.
  shared->fixedHeadPos = head_->position();
  BendLook();
  BendTail();
  RunIk();
  shared->GetGroundAlt(table_.quadrupedGroundProbe, crouch);

  const auto& i = table_.indices;
  // Zero health overrides AI and player alike: the animator's parameters are written each frame so
  // that no earlier order lingers. Both live branches pass the same seven table indices in the
  // same order.
  if (shared->AI && shared->Health != 0) {
    shared->AICore(i[0], i[1], i[2], i[3], i[4], i[5], i[6]);
  } else if (shared->Health == 0) {
    anm->SetBool("Attack", false);
    anm->SetInteger("Move", 0);
    anm->SetInteger("Idle", -1);
  } else {
    shared->GetUserInputs(i[0], i[1], i[2], i[3], i[4], i[5], i[6], table_.rise);
  }
}

void SpeciesController::BendLook() {
  const float sx = spineX, sy = spineY;
  if (table_.look == LookFormula::Absolute) {
    // Absolute world angles on top of the animated ones; only the neck and head move.
    Vector3* stores[] = {&rot1, &rot2, &rot3, &rotHead};
    // At most four bones, one for each stored rotation.
    for (size_t b = 0; b < look_.size() && b < 4; ++b) {
      Vector3 e = look_[b]->eulerAngles();
      auto wrap = [](float a) { return Mathf::Repeat(a, 360); };
      *stores[b] = Vector3{wrap(e.x), wrap(e.y), wrap(e.z)} + OnOurBones(table_.look, {sy * sx / 16, sx, -sy});
      look_[b]->SetRotation(Quaternion::Euler(*stores[b]));
    }
    return;
  }
  // The sy * sx term is a small twist that appears only when the head looks aside and up or down
  // at once. Each case uses its species' own axes, and OnOurBones sorts the terms out afterwards.
  Vector3 e;
  switch (table_.look) {
    case LookFormula::QuadAnky: e = {sy, -sy * sx / 25, -sx}; break;
    case LookFormula::QuadPara: e = {sy, -sx - sy * sx / 20, -sx}; break;
    case LookFormula::QuadProto: e = {sy, -sy * sx / 20, -sx}; break;
    case LookFormula::SmallBiped: e = {-sy, sy * sx / 16, -sx}; break;
    case LookFormula::LargeBiped: e = {-sy, sy * sx / 25, -sx}; break;
    case LookFormula::Allosaurus: e = {-sy, sx, sy * sx / 25}; break;
    case LookFormula::Absolute: break;
  }
  Quaternion q = Quaternion::Euler(OnOurBones(table_.look, e));
  // Each bone gets the same small rotation on top of its parent's, so the bend adds up along the
  // chain: with a turn of 10, three bones in line bring the head round by about 30.
  for (Transform* b : look_) b->SetLocalRotation(b->localRotation() * q);
  // The arm bones are null unless the table sets armsFollowPitch.
  if (arm1_) arm1_->SetLocalRotation(arm1_->localRotation() * Quaternion::Euler(8 * sy, 0, 0));
  if (arm2_) arm2_->SetLocalRotation(arm2_->localRotation() * Quaternion::Euler(0, 8 * sy, 0));
}

void SpeciesController::BendTail() {
  if (tail_.empty()) return;
  const float rate = table_.QuadrupedRule() ? ANGT : ANGT / 3;
  // Eases toward the turn parameter's share of MAXYAW: a Turn of 0.5 with MAXYAW 40 aims at 20
  // degrees for each tail bone, so the tail curls along its length.
  tailX = Mathf::Lerp(tailX, anm->GetFloat("Turn") * MAXYAW, rate);
  // The sway is a turn of each tail bone: y on our bones, whatever axis the species'
  // own rig turned it about.
  Quaternion q = Quaternion::Euler(0, tailX, 0);
  for (Transform* b : tail_) b->SetLocalRotation(b->localRotation() * q);
}

// The indices rely on Create having filled ik_ in this same order. With IkKind::None the list is
// empty and is not touched.
void SpeciesController::RunIk() {
  auto& b = ik_;
  switch (table_.ik) {
    case IkKind::Quad:
      shared->QuadIK(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11]);
      break;
    case IkKind::SmallBiped: shared->SmallBipedIK(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]); break;
    case IkKind::LargeBiped: shared->LargeBipedIK(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]); break;
    case IkKind::None: break;
  }
}

// ---- contacts --------------------------------------------------------------------------------

void SpeciesController::OnCollisionStay(const Collision& collision) {
  // A species without pain clips ignores contacts; the test also keeps the random pick below from
  // indexing an empty list.
  if (!ready_ || table_.painClips.empty()) return;
  ClipPtr pain = Clip(table_.painClips[Random::Range(0, static_cast<int>(table_.painClips.size()))]);
  shared->ManageCollision(collision, MAXPITCH, MAXCROUCH, source, pain, Clip("Hit_jaw"), Clip("Hit_head"),
                          Clip("Hit_tail"));
}

void SpeciesController::OnTriggerEnter(Collider* other) {
  // Only the self-driven protoceratops reacts to creatures walking into its trigger.
  if (!ready_ || table_.playerInput || !other || table_.painClips.empty()) return;
  // The tag is checked on the root, because the collider that entered may belong to a child
  // object.
  Transform* root = other->transform()->root();
  if (!root || !root->gameObject()->CompareTag("Creature")) return;
  ClipPtr pain = Clip(table_.painClips[Random::Range(0, static_cast<int>(table_.painClips.size()))]);
  shared->ManageCollision(other, MAXPITCH, MAXCROUCH, source, pain, Clip("Hit_jaw"), Clip("Hit_head"),
                          Clip("Hit_tail"));
}

}  // namespace island
