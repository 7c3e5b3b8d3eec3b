/*
 * Lets the player recolour an object by tapping it, but only while SetTouchState has armed it.
 * Update finds the tap with a ray and hands it to OnTap, which also retires the guide for good
 * through the "HaveTouch" preference.
 */
#include "island/hud/TouchPoint.h"

#include <cmath>

#include "app/PlayerPrefsKey.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "island/hud/UIWalkScene.h"

using namespace engine;

namespace {
// Hue, saturation and value, each 0..1, as an opaque colour.
Color FromHsv(float h, float s, float v) {
  // Hue wraps, so 1 equals 0. For h 0.25, s 1, v 0.8: sector 1.5, i 1, f 0.5, p 0, q 0.4, giving
  // {0.4, 0.8, 0}.
  const float sector = (h - std::floor(h)) * 6;
  const int i = static_cast<int>(sector) % 6;
  const float f = sector - std::floor(sector);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}
}  // namespace

void TouchPoint::SetTouchState(bool value) {
  // Set before the HUD check, so the point is tappable even without a HUD.
  TouchState = value;
  if (!UIWalkScene::Instance) return;
  if (value && PlayerPrefs::GetInt("HaveTouch", 0) == 0)
    UIWalkScene::Instance->ShowGuide(transform()->position());
  else if (!value)
    UIWalkScene::Instance->HideGuide();
}

void TouchPoint::Update() {
  if (!TouchState || !Input::GetMouseButtonUp(0) || PlayerPrefsKey::IsMouseOverUGUI()) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  RaycastHit hit;
  if (!Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), hit, 500)) return;
  // The collider may sit on a child object; a hit on another touch point is ignored.
  if (hit.collider && hit.collider->GetComponentInParent<TouchPoint>() == this) OnTap();
}

void TouchPoint::OnTap() {
  if (!TouchState) return;
  if (AudioSet && Audio) AudioSet->PlayOneShot(Audio);
  const Color c = FromHsv(Random::Range(0.0f, 1.0f), 1, Random::Range(0.5f, 1.0f));
  if (rendererSet) {
    MaterialPtr m = rendererSet->material();
    // The material keeps its own alpha, because FromHsv returns 1.
    m->SetColor(Color{c.r, c.g, c.b, m->color().a});
    m->SetColor("_EmissionColor", c);
  }
  if (UIWalkScene::Instance) UIWalkScene::Instance->HideGuide();
  PlayerPrefs::SetInt("HaveTouch", 1);
}
