/*
 * Keeps the chain's position in the player preferences, so it outlives the scene; Start shows the
 * stored point and UpdatePoints moves on by one.
 */
#include "island/hud/PointShowControl.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/core/SingleInstance.h"

using namespace engine;

Ref<PointShowControl> PointShowControl::Instance;

namespace {
}

void PointShowControl::Awake() {
  ClaimInstance<&Instance>(this, SecondInstance::Replaces);
}


void PointShowControl::Start() { Reveal(); }

void PointShowControl::UpdatePoints() {
  PlayerPrefs::SetInt("CurrentPoint", PlayerPrefs::GetInt("CurrentPoint", 0) + 1);
  Reveal();
}

void PointShowControl::Reveal() {
  int current = PlayerPrefs::GetInt("CurrentPoint", 0);
  // With 3 points, a stored 2 becomes 3 after an update and wraps to 0.
  if (current < 0 || current >= static_cast<int>(Points.size())) {
    current = 0;
    PlayerPrefs::SetInt("CurrentPoint", 0);
  }
  // Index 0 is still out of range for an empty list.
  if (Points.empty()) return;
  GameObject* point = Points[static_cast<size_t>(current)].get();
  if (point && !point->activeSelf()) point->SetActive(true);
}
