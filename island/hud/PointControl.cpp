/*
 * Reacts to the player entering and leaving a trigger: entering starts the effects and arms the
 * touch point, leaving stops and disarms them. The first entry also advances the chain and pays.
 */
#include "island/hud/PointControl.h"

#include "app/PlayerPrefsKey.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "island/hud/PointShowControl.h"
#include "island/hud/TouchPoint.h"

using namespace engine;

void PointControl::OnTriggerEnter(Collider* other) {
  if (!other || other->gameObject()->tag() != "Player") return;
  // With IsParticleHide the whole parent object is switched on and off; otherwise the one system
  // is played.
  if (IsParticleHide) {
    if (ParticleParent) ParticleParent->SetActive(true);
  } else if (ParticleSet) {
    ParticleSet->Play();
  }
  if (AudioLoopSet) AudioLoopSet->Play();
  if (AudioShotSet) AudioShotSet->Play();
  if (PointClickSet) PointClickSet->SetTouchState(true);
  // A point without a navigation marker never pays or advances the chain.
  if (!HaveEnterBefore && NavigationEle) {
    HaveEnterBefore = true;
    if (PointShowControl::Instance) PointShowControl::Instance->UpdatePoints();
    PlayerPrefsKey::AddGameCoins(10);
    NavigationEle->SetActive(false);
  }
}

void PointControl::OnTriggerExit(Collider* other) {
  if (!other || other->gameObject()->tag() != "Player") return;
  // An effect not marked as looping is left to play out.
  if (IsParticleLoop && ParticleSet && ParticleSet->isPlaying()) ParticleSet->Stop();
  if (AudioLoopSet) AudioLoopSet->Stop();
  if (IsParticleHide && ParticleParent) ParticleParent->SetActive(false);
  if (PointClickSet) PointClickSet->SetTouchState(false);
}

void PointControl::ShowNavigationEle() {
  if (NavigationEle) NavigationEle->SetActive(true);
}
