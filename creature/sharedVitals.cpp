// Creation, the frame step with the vital cycle, scale and skins, death and revival.
#include <algorithm>
#include <cmath>

#include "app/PlayerPrefsKey.h"
#include "creature/RandomDino.h"
#include "creature/WalkSceneLink.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

shared* RecordOf(GameObject* go) { return go ? go->GetComponent<shared>() : nullptr; }

namespace {
Camera* MainCameraOf(const manager* m) {
  if (m)
    if (Camera* c = m->camera()) return c;
  return Camera::main();
}
}  // namespace

// The checks run in an order where each protects the next: childCount before GetChild, anm before
// its controller. A false result leaves ready_ false, and Update, GetUserInputs and TargetLooking
// then return at once.
bool shared::CheckRig() {
  GameObject* go = gameObject();
  Transform* t = transform();
  // Everything the record reads on creation and every frame; a creature made from bad
  // content says what it lacks and stays still instead of failing later.
  auto inert = [&](const std::string& what) {
    Log::Error("Creature \"" + go->name() + "\" is inert: " + what);
    return false;
  };
  if (t->childCount() == 0) return inert("it has no species object (first child)");
  Transform* speciesObject = t->GetChild(0);
  if (speciesObject->childCount() == 0)
    return inert("its species object \"" + speciesObject->name() + "\" has no root bone (withers)");
  if (!anm) return inert("it has no Animator");
  if (!anm->runtimeAnimatorController()) return inert("its Animator has no controller");
  if (!body) return inert("it has no Rigidbody");
  if (rend.empty()) return inert("it has no body renderer (SkinnedMeshRenderer)");
  if (go->name() == "Player_Allosaurus" && rend.size() < 2)
    return inert("its body renderer (the second SkinnedMeshRenderer) is missing");
  // "Attack" and "Pitch" are not demanded, since SetAttack and SetPitch skip creatures whose flags
  // are unset.
  for (const char* p : {"Move", "Idle", "Turn"})
    if (!anm->HasParameter(p)) return inert(std::string("its animator lacks the parameter \"") + p + "\"");
  return true;
}

void shared::Start() {
  if (created_) return;
  // Set before the checks, so a creature that fails them is not tried again.
  created_ = true;
  GameObject* go = gameObject();
  if (Camera* cam = Camera::main()) manager = cam->GetComponent<::manager>();
  if (go->transform()->childCount() > 0) {
    Transform* first = go->transform()->GetChild(0);
    regime = first->tag();
    // specie prefixes the animator state names, as in specie + "|Sleep", so the child's name must
    // match the controller's.
    specie = first->name();
  }
  anm = GetComponent<Animator>();
  body = GetComponent<Rigidbody>();
  rend.clear();
  for (SkinnedMeshRenderer* r : GetComponentsInChildren<SkinnedMeshRenderer>(true)) rend.emplace_back(r);
  ready_ = CheckRig();
  if (!manager) Log::Error("Creature \"" + go->name() + "\": no creature manager on the main camera");
  if (!ready_) return;
  body->SetMaxDepenetrationVelocity(1);
  SetScale(transform()->localScale().x);
  SetMaterials(static_cast<int>(BodySkin), static_cast<int>(EyesSkin));
  // A random start spreads the vital ticks of many creatures over different frames: one starting
  // at 40 ticks on its 61st simulated update.
  loop = Random::Range(0, 100);
  const auto& params = anm->parameters();
  auto named = [&](size_t i, const char* n) { return params.size() > i && params[i].name == n; };
  CanAttack = named(0, "Attack");
  // Parameter position decides the kind: "Pitch" second means flying, third swimming, and
  // "OnGround" second jumping. Reordering the controller's parameters changes how the creature is
  // handled.
  if (named(1, "Pitch")) CanFly = true;
  else if (named(2, "Pitch")) CanSwim = true;
  else if (named(1, "OnGround")) CanJump = true;
  EffectPool = &PoolManager::Current().Pool("EffectPool");
}

void shared::SetScale(float resize) {
  // Resize first: withersSize and scale are measured from the resized body below and must reflect
  // the new size.
  transform()->SetLocalScale({resize, resize, resize});
  Transform* t = transform();
  if (t->childCount() > 0 && t->GetChild(0)->childCount() > 0)
    withersSize = Vector3::Distance(t->position(), t->GetChild(0)->GetChild(0)->position());
  size_t main = gameObject()->name() == "Player_Allosaurus" ? 1 : 0;
  if (main < rend.size() && rend[main]) scale = rend[main]->bounds().extents;
}

void shared::SetMaterials(int bodyindex, int eyesindex) {
  if (IsPlayer) return;
  // The choice is stored even when no texture has that index; the bounds checks below then leave
  // the material as it is.
  BodySkin = static_cast<skinselect>(bodyindex);
  EyesSkin = static_cast<eyesselect>(eyesindex);
  bool haveSkin = bodyindex >= 0 && bodyindex < static_cast<int>(skin.size());
  bool haveEyes = eyesindex >= 0 && eyesindex < static_cast<int>(eyes.size());
  for (auto& r : rend) {
    if (!r) continue;
    const auto& mats = r->materials();
    if (!mats.empty() && haveSkin && mats[0]) mats[0]->SetMainTexture(skin[bodyindex]);
    if (mats.size() > 1 && haveEyes && mats[1]) mats[1]->SetMainTexture(eyes[eyesindex]);
  }
}

void shared::SetAI(bool UseAI) {
  AI = UseAI;
  if (!UseAI) {
    objectTGT.Reset();
    objectCOL.Reset();
    vectorTGT = Vector3::zero();
    behaviorCount = 0;
  }
}

void shared::SetBlood() {
  if (IsPlayer) return;
  float d = beforeHealth - Health;
  // A change of 1 or less from beforeHealth is ignored, so a single tick of 0.1 does not redraw
  // the bar by itself. The clamp follows because callers add to Health before Update limits it.
  if (!(d > 1 || d < -1) || !FollowBlood) return;
  Health = std::clamp(Health, 0.0f, 100.0f);
  FollowBlood->SetBloodProgress(Health / 100);
}

void shared::RemovePlayer() {
  if (manager) manager->Remove(gameObject());
  // The player leaves the manager but its object is kept, so RevivalPlayer can still act on it.
  if (IsPlayer) return;
  if (!IsSpawned || !RandomDino::Instance) {
    Destroy(gameObject());
    return;
  }
  RandomDino::Instance->DespawnCall2(transform()->root()->gameObject());
}

void shared::RevivalPlayer() {
  behavior = "Player";
  // Re-arms the once-per-life block in Update, so a second death is announced again.
  IsFirstDead = true;
  Health = Water = Food = Fatigue = 100;
  if (anm && anm->HasParameter("Revival")) anm->SetTrigger("Revival");
}

void shared::Update() {
  if (!ready_) return;
  // 1. Visibility.
  Camera* cam = MainCameraOf(manager.get());
  bool seen = IsPlayer;
  for (size_t i = 0; !seen && i < rend.size() && i < 3; ++i)
    if (rend[i] && rend[i]->isVisible()) seen = true;
  // Anything within 100 units counts as seen, even behind the camera; comparing squares avoids the
  // root.
  if (!seen && cam && (transform()->position() - cam->transform()->position()).sqrMagnitude() < 100.0f * 100.0f)
    seen = true;
  bool realtime = manager && manager->RealtimeGame;
  if (seen) {
    IsActive = IsVisible = true;
    anm->SetVisible(true);
  } else {
    IsVisible = false;
    anm->SetVisible(false);
    if (realtime) {
      IsActive = true;
      anm->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
    } else {
      IsActive = false;
      anm->cullingMode = AnimatorCullingMode::CullCompletely;
      // Out of sight a corpse goes after 100 death counts instead of 1000. The count falls in step
      // 4, which this return skips, so it stands still while hidden.
      if (behaviorCount <= -100) RemovePlayer();
      return;
    }
  }

  // 2. Frame counter within the animation cycle.
  bool restart = currframe == 15;
  if (!restart && anm->IsInTransition(0) && anm->GetAnimatorTransitionInfo(0).normalizedTime > 0.5f) restart = true;
  if (restart) {
    currframe = 0;
    lastframe = -1;
  } else {
    float t = anm->GetCurrentAnimatorStateInfo(0).normalizedTime;
    float frac = t - std::floor(t);
    // Fifteen steps per cycle: 0.5 gives 7.5 and rounds to 8, while 0.97 gives 15, which restarts
    // the count at 0 on the next update.
    currframe = static_cast<float>(Mathf::RoundToInt(frac * 15));  // ties to even
  }

  if (Health > 0) {
    // 3. The vital tick, every 101 frames of simulation.
    if (loop >= 100) {
      // Exact comparison with 0 works because step 5 of an earlier update clamps negative values
      // to exactly 0.
      if (Water == 0 || Food == 0 || Fatigue == 0) {
        Health -= 0.1f;
        SetBlood();
      } else if (Health < 100) {
        Health += 0.1f;
        SetBlood();
      }
      if (GetMove() != 0) {
        Food -= Random::Range(0.0f, 0.5f);
        // Swimming creatures that move lose food alone; their other two reserves are refilled to
        // 100.
        if (CanSwim) {
          Fatigue = 100;
          Water = 100;
        } else {
          Fatigue -= Random::Range(0.0f, 0.5f);
          Water -= Random::Range(0.0f, 0.5f);
        }
      }
      loop = 0;
    } else {
      loop++;
    }
  } else {
    // 4. Death, handled once per life.
    Water = Food = Fatigue = 0;
    behavior = "Dead";
    if (behaviorCount > 0) {
      // A leftover budget is zeroed first, so death is announced one update later and the count to
      // -1000 starts from 0.
      behaviorCount = 0;
    } else if (behaviorCount != -1000) {
      behaviorCount -= 1;
      if (IsPlayer && IsFirstDead) {
        // Clearing the flag here also skips the next block, so the player's own death pays no
        // coins.
        IsFirstDead = false;
        if (WalkSceneLink* hud = CreatureSceneHooks::Current().walkScene()) hud->GameOver();
      }
      if (IsFirstDead) {
        IsFirstDead = false;
        if (FollowBlood) FollowBlood->Dead();
        PlayerPrefsKey::AddGameCoins(5);
        if (RandomDino::Instance) RandomDino::Instance->RespawnRange();
      }
    } else {
      RemovePlayer();
    }
  }

  // 5. Clamp.
  Health = std::clamp(Health, 0.0f, 100.0f);
  Water = std::clamp(Water, 0.0f, 100.0f);
  Food = std::clamp(Food, 0.0f, 100.0f);
  Fatigue = std::clamp(Fatigue, 0.0f, 100.0f);
}

// ---- animator parameters ----

void shared::SetMove(int v) {
  if (anm) anm->SetInteger("Move", v);
}
void shared::SetIdle(int v) {
  if (anm) anm->SetInteger("Idle", v);
}
void shared::SetAttack(bool v) {
  if (anm && CanAttack) anm->SetBool("Attack", v);
}
void shared::SetPitch(float v) {
  // Guarded by the kind flags, because Start sets them where it finds "Pitch" in the controller;
  // on other creatures the call does nothing.
  if (anm && (CanFly || CanSwim)) anm->SetFloat("Pitch", v);
}
// Without an animator this reports 0, which callers read as standing still.
int shared::GetMove() const { return anm ? anm->GetInteger("Move") : 0; }
float shared::GetTurn() const { return anm ? anm->GetFloat("Turn") : 0; }
void shared::SetTurn(float v) {
  if (anm) anm->SetFloat("Turn", v);
}
float shared::GetPitch() const { return anm && (CanFly || CanSwim) ? anm->GetFloat("Pitch") : 0; }
