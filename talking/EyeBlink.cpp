/*
 * Runs a two-state timer: the eyes stay open until next_, then shut until openAt_, both lids going
 * to shape weight 100 or 0 together.
 */
#include "talking/EyeBlink.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

void EyeBlink::Start() { next_ = Time::time() + Random::Range(minInterval, maxInterval); }

void EyeBlink::SetShut(bool shut) {
  shut_ = shut;
  if (!face) return;
  face->SetBlendShapeWeight(leftShape, shut ? 100.0f : 0.0f);
  face->SetBlendShapeWeight(rightShape, shut ? 100.0f : 0.0f);
}

void EyeBlink::Update() {
  float now = Time::time();
  if (!enableBlink) {
    if (shut_) SetShut(false);
    return;
  }
  if (shut_) {
    if (now >= openAt_) SetShut(false);
  } else if (now >= next_) {
    SetShut(true);
    openAt_ = now + closedSeconds;
    // Timed from the moment of shutting, so with the defaults the eyes stay open for about 2.38 to
    // 4.88 s between blinks.
    next_ = now + Random::Range(minInterval, maxInterval);
  }
}
