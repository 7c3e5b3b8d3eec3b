/*
 * Entering the zone starts a repeating AddBlood, which raises Health in small steps and ends
 * itself when the player is full, dead or gone.
 */
#include "island/hud/HomeControl.h"

#include "creature/shared.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

// The repeat names its method by string, so this text has to match the one in InvokeRepeating and
// CancelInvoke.
HomeControl::HomeControl() { Expose("AddBlood", &HomeControl::AddBlood); }

void HomeControl::OnTriggerEnter(Collider* other) {
  if (!other || other->gameObject()->tag() != "Player") return;
  if (IsFirstEnter) {
    IsFirstEnter = false;
    return;
  }
  shared* record = other->GetComponentInParent<shared>();
  if (record && record->IsPlayer && record->Health < 100) {
    playerShared = record;
    // Keeps a second entry from stacking another repeat on a running one.
    CancelInvoke("AddBlood");
    // Steps of 0.05 every 0.01 seconds make about 5 health a second, so 50 to 100 takes about 10
    // seconds.
    InvokeRepeating("AddBlood", 0, 0.01f);
    if (ParticleSet) ParticleSet->Play();
  }
  if (AudioSet) AudioSet->Play();
}

void HomeControl::OnTriggerExit(Collider* other) {
  if (!other || other->gameObject()->tag() != "Player") return;
  if (IsParticleLoop && ParticleSet && ParticleSet->isPlaying()) StopHealing();
}

void HomeControl::AddBlood() {
  shared* record = playerShared.get();
  if (record && record->Health < 100 && !record->IsDead) {
    record->Health += 0.05f;
    record->SetBlood();
  } else {
    StopHealing();
  }
}

void HomeControl::StopHealing() {
  CancelInvoke("AddBlood");
  if (ParticleSet) ParticleSet->Stop();
}
