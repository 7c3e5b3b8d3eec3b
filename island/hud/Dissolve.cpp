/*
 * Awake draws a random start time and derives the end time from it. Update compares the clock with
 * both, drives cutoff and emission from the first on, and requests the removal at the second.
 */
#include "island/hud/Dissolve.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

void Dissolve::Awake() {
  m_PropertyBlock.Clear();
  for (Renderer* r : GetComponentsInChildren<Renderer>(true))
    if (!dynamic_cast<ParticleSystem*>(r)) m_Renderer.emplace_back(r);
  m_ParticleSystem = GetComponentInChildren<ParticleSystem>(true);
  float lifetime = 0;
  if (m_ParticleSystem) {
    m_EmissionRate = m_ParticleSystem->rateOverTime;
    m_ParticleSystem->emissionMultiplier = 0;
    lifetime = m_ParticleSystem->startLifetime;
  }
  m_Timer = 0;
  m_StartTime = Time::time() + Random::Range(minStartTime, maxStartTime);
  // With a random delay of 4, the default dissolve of 3 and particles living 2 seconds, the end
  // falls 9 seconds after Awake.
  m_EndTime = m_StartTime + dissolveTime + lifetime;
}

void Dissolve::Update() {
  const float now = Time::time();
  if (now >= m_StartTime) {
    const float progress = std::clamp(m_Timer / dissolveTime, 0.0f, 1.0f);
    for (auto& r : m_Renderer) {
      if (!r) continue;
      // Reading the renderer's current block first lets its other values survive the write.
      r->GetPropertyBlock(m_PropertyBlock);
      m_PropertyBlock.SetFloat("_Cutoff", progress);
      r->SetPropertyBlock(m_PropertyBlock);
    }
    if (m_ParticleSystem) m_ParticleSystem->emissionMultiplier = (curve ? curve(progress) : 1) * m_EmissionRate;
    // Advanced after use, so the first dissolving frame shows progress 0.
    m_Timer += Time::deltaTime();
  }
  if (now >= m_EndTime && !removed_) {
    removed_ = true;
    Transform* parent = transform()->parent();
    engine::Destroy(parent ? parent->gameObject() : gameObject());
  }
}
