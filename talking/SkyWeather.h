#pragma once
// What the weather panel asks of the scene's sky, weather and time-of-day system. The
// system itself is scene content; the panel only knows these operations.
//
// Weather ids are preset indices. 1 to 4 are variations of one kind of sky (the panel
// picks one at random), 8 and 9 are winter weathers, 11 stands for automatic weather.
#include "engine/core/Behaviour.h"

enum class Season { Spring = 0, Winter = 1 };

class SkyWeather : public engine::Behaviour {
 public:
  static constexpr int kPresetCount = 12;
  static constexpr int kAutomaticWeather = 11;

  // Switches to a preset at once; an unknown id is logged and ignored.
  virtual void ChangeWeather(int id) = 0;
  virtual int currentWeather() const = 0;
  // Automatic weather: the system moves from preset to preset by itself.
  virtual void SetAutoWeather(bool on) = 0;
  virtual bool autoWeather() const = 0;
  // Automatic seasons: the system picks the season itself (from the date).
  virtual void SetAutoSeason(bool on) = 0;
  virtual bool autoSeason() const = 0;
  virtual void ChangeSeason(Season season) = 0;
  virtual Season season() const = 0;
  // Time of day in hours, 0 to 24.
  virtual float timeOfDay() const = 0;
  virtual void SetTimeOfDay(float hours) = 0;
};
