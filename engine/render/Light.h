#pragma once
// The sun and the scene's atmosphere. One directional light lights the scene (the first
// enabled one), with the few point and spot lights nearest the camera; RenderSettings
// hold what a sky and weather system drives: ambient light, fog and the three colours
// of the sky gradient.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light final : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1, 0.96f, 0.88f, 1};
  float intensity = 1;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1;
  // Point and spot lights: how far they reach (fading to nothing there) and, for a
  // spot, the whole angle of its cone along the object's forward.
  float range = 10;
  float spotAngle = 30;
  int cullingMask = ~0;

  // The direction the light travels (the object's forward).
  Vector3 direction() const;

  void OnEnable() override;
  void OnDisable() override;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  Color ambientLight{0.45f, 0.48f, 0.55f, 1};
  float ambientIntensity = 1;

  bool fog = true;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.72f, 0.80f, 0.88f, 1};
  float fogDensity = 0.01f;
  float fogStartDistance = 40;
  float fogEndDistance = 300;

  // Sky gradient, by the view direction's height: top at the zenith, horizon at 0,
  // bottom below. `skyExponent` sharpens the horizon band.
  Color skyTopColor{0.24f, 0.47f, 0.85f, 1};
  Color skyHorizonColor{0.75f, 0.85f, 0.95f, 1};
  Color skyBottomColor{0.42f, 0.40f, 0.36f, 1};
  float skyExponent = 1.5f;
  // A sun disc drawn in the sky in the light's direction (0 size hides it).
  float sunSize = 0.04f;
  float sunIntensity = 1;

  // Sun shadows (when the sun's `shadows` is not None): how far from the camera they
  // reach, the depth map's size in texels, and how far behind that stretch casters
  // are still looked for (tall things outside the view that throw shadows into it).
  float shadowDistance = 60;
  int shadowMapSize = 1024;
  float shadowCasterReach = 60;

  // The light that lights the scene; null picks the first enabled directional light.
  Light* sun = nullptr;
  // How much of the sky colour fog takes on when looking towards the sun (0 plain fog).
  float fogSunScatter = 0;

  // The fog factor the shader uses: 1 = no fog, 0 = all fog, at `distance`.
  float FogFactor(float distance) const;
  // The sky colour seen along the world direction `dir`.
  Color SkyColor(const Vector3& dir) const;
};

// The current engine's settings (those of its RenderSystem).
RenderSettings& CurrentRenderSettings();

}  // namespace engine
