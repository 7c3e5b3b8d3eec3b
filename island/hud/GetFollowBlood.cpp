/*
 * Passes the creature's events on to its bar. Start asks the shared control for one, and the later
 * calls test the reference because there may be none.
 */
#include "island/hud/GetFollowBlood.h"

#include "engine/core/GameObject.h"
#include "island/hud/BloodProgressControl.h"
#include "island/hud/EnergyBarFollow.h"

using namespace engine;

void GetFollowBlood::Start() {
  if (!BloodProgressControl::Instance) return;
  BloodFollow = BloodProgressControl::Instance->GetBloodFollow(Parent ? Parent.get() : transform(), Offset);
  if (BloodFollow) BloodFollow->Show();
}

void GetFollowBlood::OnBecameVisible() {
  if (!BloodFollow) return;
  BloodFollow->gameObject()->SetActive(true);
  BloodFollow->Show();
}

void GetFollowBlood::OnDestroy() {
  // The bar is parented to the HUD control, not to this object, so it has to be removed
  // explicitly.
  if (BloodFollow) BloodFollow->Destroy();
}

void GetFollowBlood::SetBloodProgress(float Percent) {
  if (BloodFollow) BloodFollow->SetProgress(Percent);
}

void GetFollowBlood::Dead() {
  if (BloodFollow) BloodFollow->Hide();
}
