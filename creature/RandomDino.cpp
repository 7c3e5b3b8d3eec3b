/*
 * Keeps computer-driven creatures coming around the player, drawn from an object pool and returned
 * to it on removal. Start finds the pool, manager and player and sets RespawnRange repeating; each
 * run picks random spots, resets the record of what it spawned and enters it in the manager's
 * list. CurrentNumber links the two ends: a spawn raises it, DespawnCall2 lowers it, and
 * RespawnRange does nothing while it is above LowerNumber.
 */
#include "creature/RandomDino.h"

#include <algorithm>

#include "creature/WalkSceneLink.h"
#include "creature/manager.h"
#include "creature/shared.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

using namespace engine;

Ref<RandomDino> RandomDino::Instance;

namespace {
const bool kResetRegistered = StaticResets::Add([] { RandomDino::Instance = nullptr; });
}

// The string must stay the same as the one Start gives to InvokeRepeating.
RandomDino::RandomDino() { Expose("RespawnRange", &RandomDino::RespawnRange); }

void RandomDino::Awake() {
  (void)kResetRegistered;
  Instance = this;
}

void RandomDino::OnDestroy() {
  // Cleared only while it still points here, so a spawner that has since published itself is not
  // wiped out.
  if (Instance.get() == this) Instance = nullptr;
}

void RandomDino::Start() {
  EffectPool = &PoolManager::Current().Pool("EffectPool");
  if (Camera* cam = Camera::main()) CreatureManager = cam->GetComponent<::manager>();
  if (WalkSceneLink* hud = CreatureSceneHooks::Current().walkScene())
    if (shared* player = hud->PlayerShared()) PlayerTrans = player->transform();
  InvokeRepeating("RespawnRange", 20, 30);
}

// Asks the HUD on each call, so a player creature that appears after Start is picked up. Otherwise
// the last known transform serves, which may be null.
Transform* RandomDino::Player() {
  if (WalkSceneLink* hud = CreatureSceneHooks::Current().walkScene())
    if (shared* player = hud->PlayerShared()) PlayerTrans = player->transform();
  return PlayerTrans.get();
}

void RandomDino::RespawnRange() {
  // Tested once per run, not per attempt: at 6 with a limit of 6, both attempts may succeed and
  // leave 8.
  if (CurrentNumber > LowerNumber) return;
  if (Dinos.empty()) return;
  if (!EffectPool) EffectPool = &PoolManager::Current().Pool("EffectPool");
  Transform* player = Player();
  Vector3 centre = player ? player->position() : transform()->position();
  int mask = LayerMask::GetMask({"Land", "Water"});
  for (int attempt = 0; attempt < 2; ++attempt) {
    int i = Random::Range(0, static_cast<int>(Dinos.size()));
    float x = Random::Range(-400.0f, 400.0f);
    float z = Random::Range(-400.0f, 400.0f);
    RaycastHit hit;
    // The ray starts 200 above the centre and reaches 400 down, so ground from 200 above to 200
    // below it is found. The mask includes water so that the ray stops at the surface instead of
    // the bed, and the next test can reject the spot.
    if (!Physics::Raycast(centre + Vector3{x, 200, z}, Vector3::down(), hit, 400, mask)) continue;
    if (!hit.collider || hit.collider->gameObject()->name() == "water") continue;
    SetVec = hit.point;
    GameObject* go = EffectPool->Spawn(Dinos[i], SetVec, Quaternion::identity());
    if (!go) continue;
    go->transform()->SetParent(nullptr);
    go->transform()->SetPosition(SetVec);
    if (shared* rec = go->GetComponent<shared>()) {
      rec->AI = true;
      rec->IsSpawned = true;
      rec->IsFirstDead = true;
      // A pooled creature comes back from its death: it must not stay a carcass with
      // its old plan, or the carnivores would eat it alive.
      rec->IsDead = false;
      rec->behavior.clear();
      rec->behaviorCount = 0;
      rec->objectTGT.Reset();
      rec->lookTGT.Reset();
      rec->objectCOL.Reset();
      rec->vectorTGT = Vector3::zero();
      if (!CreatureManager)
        if (Camera* cam = Camera::main()) CreatureManager = cam->GetComponent<::manager>();
      if (CreatureManager) CreatureManager->Add(go);
      if (rndSkin) rec->SetMaterials(Random::Range(0, 3), Random::Range(0, 16));
      // A span of 1 becomes 0.1, giving scales from 0.4 to 0.6.
      float span = static_cast<float>(rndSizeSpan) / 10;
      rec->SetScale(rndSize ? 0.5f + Random::Range(-span, span) : 0.5f);
      if (rndSetting) {
        rec->Health = static_cast<float>(Random::Range(25, 100));
        rec->Fatigue = static_cast<float>(Random::Range(25, 100));
        rec->Food = static_cast<float>(Random::Range(25, 100));
        rec->Water = static_cast<float>(Random::Range(25, 100));
      } else {
        rec->Health = rec->Fatigue = rec->Food = rec->Water = 100;
      }
    }
    CurrentNumber += 1;
  }
}

void RandomDino::DespawnCall2(GameObject* obj) {
  if (obj) {
    // Objects the pool does not hold as spawned are destroyed instead. The count drops even for a
    // null object, but not below 0.
    if (EffectPool && EffectPool->IsSpawned(obj)) EffectPool->Despawn(obj);
    else Destroy(obj);
  }
  CurrentNumber = std::max(0, CurrentNumber - 1);
}
