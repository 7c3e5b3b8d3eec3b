#pragma once
// Makes a dead creature's body fade away after a random delay and then removes it:
// its renderers' "_Cutoff" runs from 0 to 1 over `dissolveTime`, a particle effect
// below it emits along `curve`, and once the particles have died out the object above
// this one goes, with everything under it.
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace engine {
class ParticleSystem;
class Renderer;
}  // namespace engine

class Dissolve : public engine::Behaviour {
 public:
  float minStartTime = 2, maxStartTime = 6;
  float dissolveTime = 3;
  // Emission multiplier over dissolve progress 0..1.
  std::function<float(float)> curve = [](float t) { return t < 0.5f ? t * 2 : (1 - t) * 2; };

  void Awake() override;
  void Update() override;

  float startTime() const { return m_StartTime; }
  float endTime() const { return m_EndTime; }

 private:
  float m_Timer = 0;
  float m_EmissionRate = 0;
  std::vector<engine::Ref<engine::Renderer>> m_Renderer;
  engine::MaterialPropertyBlock m_PropertyBlock;
  engine::Ref<engine::ParticleSystem> m_ParticleSystem;
  float m_StartTime = 0, m_EndTime = 0;
  bool removed_ = false;
};
