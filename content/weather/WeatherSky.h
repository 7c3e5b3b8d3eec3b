#pragma once
// The scene's sky, weather and time of day: a sun (or, at night, a moon) that follows
// the hour, sky and fog colours that follow the sun, and twelve weather presets that
// add clouds, rain, snow, storms with lightning and fog. Automatic weather moves from
// preset to preset by itself; automatic seasons follow the calendar (winter from
// December to February; a season chosen in between holds until the calendar moves on),
// and in winter the wet presets fall as snow.
//
// Drives the engine's RenderSettings and the sun Light every frame after the game's
// Update; rain, snow and clouds are particle systems on child objects that follow
// `follow` (the camera).
#include <array>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "talking/SkyWeather.h"

namespace engine {
class Light;
class ParticleSystem;
class Transform;
struct RenderSettings;
}  // namespace engine

namespace content {

struct WeatherPreset {
  const char* name;
  float cloudCover;  // 0 clear .. 1 overcast
  float rain;        // 0 .. 1 of the heaviest rain
  float snow;        // 0 .. 1 of the heaviest snowfall
  float fog;         // 0 .. 1: how close the fog comes
  float storm;       // 0 .. 1: darkening and lightning
  bool winter;       // a winter weather (the season follows it)
};

// Presets 0-10; 11 is automatic weather and has no look of its own.
const WeatherPreset& Preset(int id);
// Short names for the weather toggles, "Auto" for 11.
const char* PresetLabel(int id);

class WeatherSystem final : public SkyWeather {
 public:
  engine::Ref<engine::Light> sun;
  // The precipitation and clouds are kept around this transform (the camera).
  engine::Ref<engine::Transform> follow;
  engine::Ref<engine::ParticleSystem> rain;
  engine::Ref<engine::ParticleSystem> snow;
  engine::Ref<engine::ParticleSystem> clouds;
  // Game seconds between automatic weather changes.
  float autoWeatherInterval = 45;
  // Game hours that pass per game second (0: the hour only changes when set).
  float hoursPerSecond = 0;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void ChangeWeather(int id) override;
  int currentWeather() const override { return weather_; }
  void SetAutoWeather(bool on) override;
  bool autoWeather() const override { return autoWeather_; }
  void SetAutoSeason(bool on) override;
  bool autoSeason() const override { return autoSeason_; }
  void ChangeSeason(Season season) override;
  Season season() const override { return season_; }
  float timeOfDay() const override { return hours_; }
  void SetTimeOfDay(float hours) override;

  // Writes the look of the current hour, weather and season into `settings` and the
  // sun (called every frame; tests call it to read the result without a frame).
  void Apply(engine::RenderSettings& settings);
  // The weather automatic weather would choose next in the current season.
  int NextAutomaticWeather();
  bool lightningOn() const { return flash_ > 0; }

 private:
  void ApplyParticles();
  void UpdateSeasonFromCalendar();

  int weather_ = 0;
  bool autoWeather_ = true;
  bool autoSeason_ = true;
  Season season_ = Season::Spring;
  Season calendarSeason_ = Season::Spring;
  bool calendarKnown_ = false;
  float baseShadowStrength_ = 1;
  float hours_ = 12;
  float nextAutoChange_ = 0;
  float nextFlash_ = 0;
  float flash_ = 0;
  bool particlesDirty_ = true;
};

// A sky system under a new object "WeatherSystem", with its rain, snow and clouds,
// lighting with `sun` (the scene's directional light; one is made when null) and
// keeping the weather around `follow`.
WeatherSystem* BuildWeatherSystem(engine::Light* sun, engine::Transform* follow);

}  // namespace content
