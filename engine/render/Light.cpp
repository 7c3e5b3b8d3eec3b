/*
 * Registers lights with the render system when enabled and removes them when disabled, and
 * computes fog factors and sky colours from the settings without changing them.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Vector3 Light::direction() const { return transform()->forward(); }

void Light::OnEnable() { gameObject()->engine().System<RenderSystem>().RegisterLight(this); }
void Light::OnDisable() {
  if (auto* rs = gameObject()->engine().FindSystem<RenderSystem>()) rs->UnregisterLight(this);
}

float RenderSettings::FogFactor(float d) const {
  if (!fog) return 1;
  d = std::max(d, 0.0f);
  switch (fogMode) {
    case FogMode::Linear: {
      float span = fogEndDistance - fogStartDistance;
      // An end at or before the start would make the division below meaningless, so fog becomes a
      // hard edge at fogEndDistance.
      if (span <= 1e-6f) return d < fogEndDistance ? 1.0f : 0.0f;
      // With the default 40 and 300, a distance of 170 gives 130 / 260 = 0.5.
      return std::clamp((fogEndDistance - d) / span, 0.0f, 1.0f);
    }
    case FogMode::Exponential: return std::exp(-fogDensity * d);
    case FogMode::ExponentialSquared: {
      float f = fogDensity * d;
      return std::exp(-f * f);
    }
  }
  return 1;
}

Color RenderSettings::SkyColor(const Vector3& dir) const {
  Vector3 n = dir.normalized();
  // The floor keeps 1 / e finite when the exponent is zero or negative.
  float e = std::max(skyExponent, 0.01f);
  if (n.y >= 0) return Color::Lerp(skyHorizonColor, skyTopColor, std::pow(n.y, 1.0f / e));
  return Color::Lerp(skyHorizonColor, skyBottomColor, std::pow(-n.y, 1.0f / e));
}

RenderSettings& CurrentRenderSettings() { return Engine::Get().System<RenderSystem>().settings(); }

}  // namespace engine
