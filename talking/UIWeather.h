#pragma once
// The weather and time-of-day panels: a weather preset (or automatic weather) that the
// game remembers, and a time of day from four buttons or a slider, which it does not.
// Used in the talking scene and in the walk scene, where an open panel switches the
// touch controls off.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {
class GameObject;
class Image;
class Slider;
class Toggle;
}  // namespace engine
class SkyWeather;

class UIWeather : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> Panel_Common;
  engine::Ref<engine::GameObject> MiniMap;
  engine::Ref<engine::GameObject> Panel_Weather;
  engine::Ref<engine::GameObject> Panel_Time;
  std::vector<engine::Ref<engine::Toggle>> WeatherToggles;
  std::vector<engine::Ref<engine::Toggle>> TimeToggles;
  bool IsWalkScene = true;
  engine::Ref<engine::Slider> sliderTime;
  engine::Ref<engine::Image> ImageBack;
  std::vector<engine::SpritePtr> ImagerSet;
  // The scene's sky system.
  engine::Ref<SkyWeather> Sky;

  UIWeather();
  void Start() override;
  void DelayInit();
  void ShowWeather();
  void ShowTime();
  void Hide();
  void OverHide();
  void SetWeatherID(int id);
  void AutoWeather();
  void ChangeTimeClick(int index);
  void ChangeTimeSlider();
  // The band's picture and toggle for `hours`, without pressing anything.
  void ShowTimeBand(float hours);

  // Morning 0 (below 11), noon 1 (below 15), evening 2 (below 20), night 3.
  static int TimeBand(float hours);
  // The hour a time button sets: 6, 11, 15, 20; 0 for any other index.
  static float ButtonHour(int index);

 private:
  void SetTouchControls(bool on);
};
