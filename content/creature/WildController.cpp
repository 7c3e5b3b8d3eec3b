/*
 * Drives one dinosaur through its `shared` record, which holds the health, water and ground state
 * that the steps here read and write. The physics step pushes the body up or down and turns the
 * name of the playing animator state into flags. The late update then bends the neck, places the
 * legs and lets the AI, the player's input or death choose the next animation. `relax_` links the
 * two: set in the physics step, it makes the late update ease the spine back to rest. Both wait
 * until the record reports itself ready.
 */
#include "content/creature/WildController.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/TerrainSystem.h"

using namespace engine;

namespace {
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// Leg lists hold just the bones found in the rig, so a short list gives null here instead of an
// out-of-range read.
Transform* At(const std::vector<Transform*>& v, size_t i) { return i < v.size() ? v[i] : nullptr; }
}  // namespace

void WildController::Start() {
  record_ = GetComponent<shared>();
  body_ = GetComponent<Rigidbody>();
  anm_ = GetComponent<Animator>();
  head_ = transform()->FindDeep("head");
  if (!head_) head_ = transform()->FindDeep("D:bjHead");
  for (AudioSource* a : GetComponents<AudioSource>()) sources_.emplace_back(a);
  for (const char* n : {"neck0", "neck1", "neck2", "neck3"})
    if (Transform* t = transform()->FindDeep(n)) neck_.push_back(t);
}

void WildController::FixedUpdate() {
  shared* s = record_.get();
  Rigidbody* body = body_.get();
  if (!s || !s->IsReady() || !body || !anm_) return;
  // The early return leaves the flags below at their last values while the creature is inactive.
  if (!s->IsActive) {
    body->Sleep();
    return;
  }
  // These flags are rebuilt from the current state on every active step, so they last no longer
  // than the animation that sets them.
  relax_ = false;
  s->IsAttacking = false;
  s->IsConstrained = false;
  AnimatorStateInfo cur = anm_->GetCurrentAnimatorStateInfo(0);
  const std::string& state = cur.name();

  // The sea tells a wading dinosaur its surface height from where its feet are: the
  // body's collider keeps clear of the ground and would only touch the water once the
  // dinosaur is already deep in it.
  float surface;
  if (gameObject()->engine().System<TerrainSystem>().FindWaterSurface(transform()->position(), surface,
                                                                      s->withersSize))
    s->waterY = surface;
  else
    s->waterY = -65536;
  // Heavy and loose in the water, light and damped on land. A new mass rebuilds the
  // physics body, so it is written only when it changes.
  const float mass = s->IsInWater ? 10.0f : 1.0f, damping = s->IsInWater ? 1.0f : 4.0f;
  if (body->mass() != mass) body->SetMass(mass);
  body->SetDrag(damping);
  body->SetAngularDrag(damping);
  Transform* t = transform();
  float y = t->position().y;
  if (s->IsOnGround) {
    dir_ = t->forward();
    // A spring towards `posY`: with a `groundSpring` of 32, a body 0.5 too low is pushed up with
    // 16, and one too high is pulled down.
    body->AddForce(Vector3::up() * ((s->posY - y) * groundSpring));
  } else if (s->IsInWater || s->IsOnWater) {
    dir_ = t->forward();
    if (s->Health != 0) {
      if (!s->IsPlayer) anm_->SetInteger("Move", 2);
      body->AddForce(Vector3::up() * ((s->posY - y) * 8));
      s->Health -= 0.01f;
    } else {
      body->AddForce(Vector3::down() * 8);
    }
  } else {
    body->AddForce(Vector3::down() * airForce);
  }

  // A "|Die" state without a hyphen is the death itself, and counts as dead once 80% has played;
  // one with a hyphen clears the flag again.
  if (Has(state, "|Die") && !Has(state, "-")) {
    relax_ = true;
    s->IsConstrained = true;
    if (!s->IsDead && cur.normalizedTime > 0.8f) s->IsDead = true;
  } else if (Has(state, "|Die")) {
    s->IsDead = false;
  }
  if (Has(state, "Atk")) s->IsAttacking = true;
  if (Has(state, "Sleep") || Has(state, "Sit")) {
    relax_ = true;
    s->IsConstrained = true;
  } else if (Has(state, "Eat")) {
    relax_ = true;
  }
}

void WildController::LateUpdate() {
  shared* s = record_.get();
  // Unseen creatures of a real-time scene keep thinking and keep to the ground (the
  // record skips the leg IK for them); in other scenes they are not active at all.
  if (!s || !s->IsReady() || !s->IsActive) return;
  s->crouch_max = maxCrouch;
  s->yaw_max = maxYaw;
  s->pitch_max = maxPitch;
  s->ang_t = angT;
  if (s->lastHit != 0) {
    // Counted in frames, not seconds: a value of 10 holds the spine and crouch still for ten late
    // updates.
    s->lastHit -= 1;
  } else if (relax_) {
    // Each frame closes a tenth of the gap, so 20 becomes 18, then 16.2.
    spineX_ = Mathf::Lerp(spineX_, 0, 0.1f);
    spineY_ = Mathf::Lerp(spineY_, 0, 0.1f);
    crouch_ = Mathf::Lerp(crouch_, 0, 0.1f);
  } else {
    s->TargetLooking(spineX_, spineY_, crouch_);
    spineX_ = Mathf::Lerp(spineX_, s->spineX_T, 0.1f);
    spineY_ = Mathf::Lerp(spineY_, s->spineY_T, 0.1f);
    crouch_ = Mathf::Lerp(crouch_, s->crouch_T, 0.1f);
  }
  // Taken before the neck turns below, so this frame's look does not shift it.
  if (head_) s->fixedHeadPos = head_->position();
  if (!neck_.empty()) {
    float n = static_cast<float>(neck_.size());
    // The look is shared equally: a `spineX_` of 20 over four bones turns each by 5.
    for (Transform* b : neck_) b->SetRotation(b->rotation() * Quaternion::Euler(-spineY_ / n, spineX_ / n, 0));
  }
  switch (legs) {
    case WildLegKind::Quadruped:
      s->QuadIK(At(FR, 0), At(FR, 1), At(FR, 2), At(FL, 0), At(FL, 1), At(FL, 2), At(BR, 0), At(BR, 1), At(BR, 2),
                At(BL, 0), At(BL, 1), At(BL, 2));
      break;
    case WildLegKind::SmallBiped:
      s->SmallBipedIK(At(BR, 0), At(BR, 1), At(BR, 2), At(BR, 3), At(BL, 0), At(BL, 1), At(BL, 2), At(BL, 3));
      break;
    case WildLegKind::LargeBiped:
      s->LargeBipedIK(At(BR, 0), At(BR, 1), At(BR, 2), At(BR, 3), At(BL, 0), At(BL, 1), At(BL, 2), At(BL, 3));
      break;
  }
  s->GetGroundAlt(legs == WildLegKind::Quadruped, crouch_);
  // Zero health overrides both the AI and the player's input.
  if (s->AI && s->Health != 0) {
    s->AICore(idle1, idle2, idle3, idle4, eat, drink, sleep);
  } else if (s->Health == 0) {
    if (anm_->HasParameter("Attack")) anm_->SetBool("Attack", false);
    anm_->SetInteger("Move", 0);
    anm_->SetInteger("Idle", -1);
  } else {
    s->GetUserInputs(idle1, idle2, idle3, idle4, eat, drink, sleep, 0);
  }
}

void WildController::OnCollisionEnter(const Collision& c) { OnCollisionStay(c); }

void WildController::OnCollisionStay(const Collision& c) {
  shared* s = record_.get();
  if (!s || !s->IsReady()) return;
  shared::ClipPtr pain;
  // With no clips `pain` stays null, and the collision is still passed on.
  if (!painClips.empty()) pain = painClips[static_cast<size_t>(Random::Range(0, static_cast<int>(painClips.size())))];
  s->ManageCollision(c, maxPitch, maxCrouch, sources_, pain, hitJaw, hitHead, hitTail);
}
