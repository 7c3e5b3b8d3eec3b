// Ground and water under a creature, and what contacts with others do to it.
#include <algorithm>
#include <cmath>

#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"

using namespace engine;

namespace {
constexpr float kNoGround = -65536;

// Euler angle in (-180, 180].
float Signed(float degrees) { return Mathf::DeltaAngle(0, degrees); }

void PlayOn(const shared::Sources& source, size_t index, const shared::ClipPtr& clip) {
  if (index < source.size() && source[index] && clip) source[index]->PlayOneShot(clip, 1);
}
}  // namespace

// Keeps the yaw and moves pitch and roll 2% of the way to zero per call, so the body rights itself
// gradually.
void shared::LevelOut() {
  Transform* t = transform();
  Quaternion r = t->rotation();
  t->SetRotation(Quaternion::Lerp(r, Quaternion::Euler(0, r.eulerAngles().y, 0), 0.02f));
}

// Must run before the leg IK can act, because those methods return unless IsOnGround is set. In
// turn it reads the *_HIT contacts they stored, so step 4 works with the latest IK pass. The
// results are the ground and water flags, terrainY, posY and a slightly turned body.
void shared::GetGroundAlt(bool quadruped, float crouch) {
  if (!ready_) return;
  Transform* t = transform();
  Vector3 pos = t->position();
  float lift = t->localScale().x;

  // 1. Ground probe.
  Vector3 n;
  ::manager* m = manager.get();
  if (m && m->UseRaycast) {
    RaycastHit hit;
    // The ray starts withersSize above the position and reaches withersSize below it. With
    // withersSize 3 and y 10 it covers 13 down to 7; ground lower than that counts as none.
    if (Physics::Raycast(pos + Vector3::up() * withersSize, Vector3::down(), hit, 2 * withersSize, m->walkableLayer)) {
      terrainY = hit.point.y;
      n = hit.normal;
    } else {
      terrainY = kNoGround;
    }
  } else if (Terrain* terrain = m ? m->terrain.get() : nullptr; terrain && terrain->terrainData) {
    terrainY = terrain->SampleHeight(pos) + terrain->GetPosition().y;
    float u, v;
    if (terrain->WorldToNormalized(pos, u, v)) n = terrain->terrainData->GetInterpolatedNormal(u, v);
  } else {
    terrainY = kNoGround;
  }

  // 2. Body settings.
  if (IsDead) {
    // Physics may still yaw a dead body but not tip it over; its tilt comes only from the
    // rotations set in steps 4 and 5.
    body->SetDetectCollisions(false);
    body->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  } else if (IsConstrained) {
    body->SetDetectCollisions(true);
    body->SetConstraints(RigidbodyConstraints::FreezeAll);
  } else {
    body->SetDetectCollisions(true);
    body->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  }

  // 3. Water.
  float comY = body->centerOfMass().y;
  if (pos.y < waterY) {
    // Shallow depth counts as floating, greater depth as being in the water. With waterY 10, comY
    // 2 and lift 1 the limit is -3: at y 8 the difference is -2 and it floats, at y 6 it is -4 and
    // it is in the water.
    bool floats = pos.y - waterY > -comY - lift;
    IsOnWater = floats;
    IsInWater = !floats;
  } else {
    IsOnWater = IsInWater = false;
  }

  // 4. Ground contact.
  if (pos.y - terrainY > lift) {
    IsOnGround = false;
    // Without ground contact, being below the surface is enough, even if step 3 chose floating.
    // Both water flags can then be true, and step 5 holds a living creature at the waterline.
    IsInWater = pos.y < waterY;
    LevelOut();
  } else if (IsConstrained || OnLevitation) {
    IsOnGround = true;
    if (n != Vector3::zero()) {
      Quaternion r = t->rotation();
      // Crossing the body's right axis with the normal gives a forward axis along the slope, so
      // the heading is kept while up turns toward the normal. This branch has no tilt limits.
      Quaternion fit = Quaternion::LookRotation(Vector3::Cross(t->right(), n), n);
      t->SetRotation(Quaternion::Lerp(r, fit, 0.02f));
    }
  } else {
    IsOnGround = true;
    if (n.sqrMagnitude() >= 1e-10f) {
      Quaternion r = t->rotation();
      Vector3 fit = Quaternion::LookRotation(Vector3::Cross(t->right(), n), n).eulerAngles();
      // Euler angles can come back as 350 for a tilt of -10. Without Signed the clamp would turn
      // that into +20.
      float pitch = std::clamp(Signed(fit.x), -20.0f, 20.0f);
      float roll = std::clamp(Signed(fit.z), -8.0f, 8.0f);
      t->SetRotation(Quaternion::Lerp(r, Quaternion::Euler(pitch, r.eulerAngles().y, roll), 0.02f));
      if (IsVisible && m && m->UseIK) {
        // A foot without a contact (0) has no ground under it: it must not pull the
        // body down toward height 0.
        bool have = false;
        float lowest = 0;
        auto consider = [&](const Vector3& hit) {
          if (hit.y == 0) return;
          lowest = have ? std::min(lowest, hit.y) : hit.y;
          have = true;
        };
        // A quadruped uses whichever feet have contact. A biped needs both, otherwise terrainY
        // stays at the probed height.
        if (quadruped) {
          consider(BR_HIT);
          consider(BL_HIT);
          consider(FR_HIT);
          consider(FL_HIT);
        } else if (BR_HIT.y != 0 && BL_HIT.y != 0) {
          consider(BR_HIT);
          consider(BL_HIT);
        }
        // Moves halfway from the probed ground to the lowest foot less crouch. With terrainY 10,
        // lowest 9 and crouch 0.4 the result is 9.3.
        if (have) terrainY = terrainY - (terrainY - lowest + crouch) * 0.5f;
      }
    }
  }

  // 5. The height the physics step holds.
  if (IsInWater && !IsDead) {
    // Places the centre of mass at the surface. A dead creature skips this and rests on the ground
    // or keeps its height.
    posY = waterY - comY;
  } else if (IsOnGround) {
    posY = terrainY;
  } else {
    posY = pos.y;
    // Second levelling in the same call for an airborne body, after the one in step 4.
    LevelOut();
  }
}

// ---- contacts ----

void shared::ManageCollision(const Collision& col, float /*pitch_max*/, float /*crouch_max*/, const Sources& source,
                             const ClipPtr& pain, const ClipPtr& Hit_jaw, const ClipPtr& Hit_head,
                             const ClipPtr& Hit_tail) {
  if (!ready_) return;
  Collider* touching = col.collider.get();
  GameObject* owner = col.gameObject.get();
  if (!touching || !owner) return;
  Vector3 point = col.contacts.empty() ? touching->transform()->position() : col.contacts[0].point;

  // 1. A thrown weapon.
  if (owner->name() == "MyWeapon" || touching->gameObject()->name() == "MyWeapon") {
    SpawnBlood(point, source, pain, scale.z);
    // Unlike a creature's blow, this ignores lastHit, so each weapon contact costs health. Scale 2
    // with armor 4 gives 20 - 8 = 12; heavy armor still leaves 0.1.
    Health -= std::clamp(20 - scale.z * ArmorMultiplier, 0.1f, 100.0f);
    PlayOn(source, 1, Hit_head);
    Destroy(owner->name() == "MyWeapon" ? owner : touching->gameObject());
    GameObject* thrower = manager ? manager->transform()->root()->gameObject() : nullptr;
    objectTGT = thrower;
    lookTGT = thrower;
    behaviorCount = 1000;
    behavior = CanAttack ? "Battle" : "ToFlee";
    return;
  }

  // 2. Another creature.
  GameObject* touchingRoot = touching->transform()->root()->gameObject();
  if (touchingRoot->CompareTag("Creature")) {
    shared* other = RecordOf(owner);
    if (!other || other == this) return;
    // objectCOL equal to objectTGT records that the target itself has been touched.
    if (objectTGT.get() == touchingRoot) objectCOL = objectTGT;
    // lastHit has to be tested before the blow, since SpawnBlood inside ApplyBlow sets it to 64.
    // While it is non-zero, further contacts deal no blow damage.
    if (lastHit == 0 && other->IsAttacking)
      ApplyBlow(touching->gameObject(), other, point, source, pain, Hit_jaw, Hit_head, Hit_tail);
    GameObject* otherGo = other->gameObject();
    if (objectTGT.get() != otherGo && other->regime == "Carnivorous" && other->specie != specie &&
        other->behavior != "Hunt") {
      behaviorCount = 1000;
      objectTGT = otherGo;
      behavior = CanAttack ? "Battle" : "ToFlee";
    } else if (!lookTGT) {
      lookTGT = otherGo;
    }
    // Comes last so that a player's attack overrides the target and behavior chosen just above.
    ChallengeByPlayer(other);
    return;
  }

  // 3. An obstacle on a travelling course.
  if (!objectCOL && behavior.rfind("To", 0) == 0) {
    // Contacts below a quarter of withersSize, such as the ground underfoot, are no obstacle. With
    // withersSize 4 at y 10 the point must lie above 11.
    if (owner != objectTGT.get() && point.y > transform()->position().y + withersSize * 0.25f) objectCOL = owner;
  }
}

void shared::ManageCollision(Collider* col, float /*pitch_max*/, float /*crouch_max*/, const Sources& source,
                             const ClipPtr& pain, const ClipPtr& Hit_jaw, const ClipPtr& Hit_head,
                             const ClipPtr& Hit_tail) {
  if (!ready_ || !col) return;
  GameObject* root = col->transform()->root()->gameObject();
  if (root->name() == "DINOISLAND" || !root->CompareTag("Creature")) return;
  shared* other = RecordOf(root);
  // A creature's own parts reaching into its own trigger are not a blow.
  if (!other || other == this) return;
  Vector3 from = col->transform()->position();
  Vector3 to = transform()->childCount() > 0 ? transform()->GetChild(0)->position() : transform()->position();
  Vector3 d = to - from;
  // Nearly coinciding points would mean dividing by almost zero, so the direction becomes zero
  // instead.
  Vector3 dire = d.magnitude() < 1e-5f ? Vector3::zero() : d / d.magnitude();
  Vector3 hit = GetHitPoint(from, dire);

  if (objectTGT.get() == root) objectCOL = objectTGT;
  if (lastHit == 0 && other->IsAttacking)
    ApplyBlow(col->gameObject(), other, hit, source, pain, Hit_jaw, Hit_head, Hit_tail);
  GameObject* otherGo = other->gameObject();
  if (objectTGT.get() != otherGo && other->regime == "Carnivorous" && other->specie != specie) {
    behaviorCount = 100;
    // Fleeing from a larger carnivore leaves objectTGT unchanged, so later contacts pass the same
    // test and renew the count of 100.
    if (other->scale.x > scale.x) {
      behavior = "ToFlee";
    } else {
      objectTGT = otherGo;
      behavior = CanAttack ? "Battle" : "ToFlee";
    }
  } else if (!lookTGT) {
    lookTGT = otherGo;
  }
  ChallengeByPlayer(other);
}

void shared::ApplyBlow(const GameObject* partObject, shared* other, const Vector3& point, const Sources& source,
                       const ClipPtr& pain, const ClipPtr& Hit_jaw, const ClipPtr& Hit_head,
                       const ClipPtr& Hit_tail) {
  float base = other->scale.z * other->DamageMultiplier;
  const std::string& part = partObject->name();
  float damage;
  if (part == "jaw0") {
    SpawnBlood(point, source, pain, scale.z);
    PlayOn(source, 1, Hit_jaw);
    damage = base + 5;
  } else if (part == "root") {
    return;
  } else {
    bool head = part == "head";
    body->AddExplosionForce(250, point, other->scale.z);
    SpawnBlood(point, source, pain, scale.z);
    PlayOn(source, 1, head ? Hit_head : Hit_tail);
    damage = regime == "Carnivorous" ? base + (head ? 10.0f : 15.0f) : base;
  }
  damage -= scale.z * ArmorMultiplier;
  // The lower bound keeps strong armor from turning a blow into healing.
  Health -= std::clamp(damage, 0.1f, 100.0f);
  SetBlood();
}

// Acts only when this creature is not run by AI and is attacking. Both sides are then changed
// together, so each has the other as its target.
void shared::ChallengeByPlayer(shared* other) {
  if (AI || !IsAttacking) return;
  objectTGT = other->gameObject();
  other->objectTGT = gameObject();
  behaviorCount = 1000;
  other->behaviorCount = 1000;
  if (other->specie == specie) {
    behavior = "Contest";
    other->behavior = "Contest";
  } else {
    behavior = "Battle";
    other->behavior = other->CanAttack ? "Battle" : "ToFlee";
  }
}

// Accepts the first thing hit only if it belongs to this creature; otherwise returns a point
// withersSize above its position. SetVec is overwritten either way.
Vector3 shared::GetHitPoint(const Vector3& startPos, const Vector3& dire) {
  SetVec = transform()->position();
  RaycastHit hit;
  if (Physics::Raycast(startPos, dire, hit, 100, LayerMask::GetMask({"Default"})) && hit.collider &&
      hit.collider->transform()->root() == transform()->root())
    return hit.point;
  SetVec.y += withersSize;
  return SetVec;
}

void shared::SpawnBlood(const Collision& col, const Sources& source, const ClipPtr& pain, float size) {
  Vector3 point = col.contacts.empty() ? transform()->position() : col.contacts[0].point;
  SpawnBlood(point, source, pain, size);
}

void shared::SpawnBlood(const Vector3& position, const Sources& source, const ClipPtr& pain, float size) {
  // Pain sound and countdown start only from zero, while the splash below appears on every call.
  // lastHit is set even without a sound source or effect pool, because the callers use it to space
  // out blows.
  if (lastHit == 0) {
    if (!source.empty() && source[0]) {
      source[0]->pitch = Random::Range(1.0f, 1.5f);
      if (pain) source[0]->PlayOneShot(pain, 1);
    }
    lastHit = 64;
  }
  if (!EffectPool || !blood.build) return;
  GameObject* splash = EffectPool->Spawn(blood, position, Quaternion::Euler(-90, 0, 0));
  if (!splash) return;
  float s = size / 10;
  splash->transform()->SetLocalScale({s, s, s});
  EffectPool->Despawn(splash, 1);
}
