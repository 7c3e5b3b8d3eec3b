/*
 * Turns the player's weather and time choices into calls on the sky system and keeps the weather
 * part in PlayerPrefsKey. One second after Start, DelayInit puts the saved weather back on the
 * sky; SetWeatherID and AutoWeather later change the sky and the saved values together. Time runs
 * through the slider, whose value is a fraction of a 24-hour day: ShowTime loads it from the sky,
 * a time button moves it, and ChangeTimeSlider hands it on as hours.
 */
#include "talking/UIWeather.h"

#include "app/AnalyticsManager.h"
#include "app/PlayerPrefsKey.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "talking/SkyWeather.h"

using namespace engine;

namespace {
void Report(const std::string& name) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->TrackEventDesign(name);
}
void SetActive(const Ref<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
bool IsWinter(int id) { return id == 8 || id == 9; }
}  // namespace

UIWeather::UIWeather() {
  Expose("DelayInit", &UIWeather::DelayInit);
  Expose("ShowWeather", &UIWeather::ShowWeather);
  Expose("ShowTime", &UIWeather::ShowTime);
  Expose("Hide", &UIWeather::Hide);
  Expose("OverHide", &UIWeather::OverHide);
  Expose("SetWeatherID", &UIWeather::SetWeatherID);
  Expose("AutoWeather", &UIWeather::AutoWeather);
  Expose("ChangeTimeClick", &UIWeather::ChangeTimeClick);
  Expose("ChangeTimeSlider", &UIWeather::ChangeTimeSlider);
}

// The bounds are half-open, so an hour on a bound belongs to the later band: 6 gives 0, 11 gives
// 1, 20 gives 3. Night wraps round midnight, which is why 3 is returned at both ends.
int UIWeather::TimeBand(float hours) {
  if (hours < 6) return 3;
  if (hours < 11) return 0;
  if (hours < 15) return 1;
  if (hours < 20) return 2;
  return 3;
}

float UIWeather::ButtonHour(int index) {
  switch (index) {
    case 0: return 6;
    case 1: return 11;
    case 2: return 15;
    case 3: return 20;
    default: return 0;
  }
}

void UIWeather::Start() { Invoke("DelayInit", 1.0f); }

void UIWeather::SetTouchControls(bool on) {
  if (IsWalkScene) Engine::Get().System<InputState>().touchControlsEnabled = on;
}

// The saved id and the automatic flag are two separate values. The automatic id forces the flag on
// before it is read back below; a preset id is applied to the sky but leaves the flag as saved.
// With id 8 and the flag off, the season is held at winter.
void UIWeather::DelayInit() {
  if (!Sky) {
    Log::Warning("Weather panel: no sky system in the scene");
    return;
  }
  const int id = PlayerPrefsKey::WeatherID();
  if (id == SkyWeather::kAutomaticWeather) PlayerPrefsKey::IsAutoWeather(true);
  else Sky->ChangeWeather(id);
  const bool automatic = PlayerPrefsKey::IsAutoWeather();
  if (IsWinter(id) && !automatic) {
    Sky->SetAutoSeason(false);
    Sky->ChangeSeason(Season::Winter);
  }
  Sky->SetAutoWeather(automatic);
}

void UIWeather::ShowWeather() {
  Report("Click:ShowWeather");
  SetActive(Panel_Common, false);
  SetActive(MiniMap, false);
  SetActive(Panel_Weather, true);
  SetTouchControls(false);
  int id = PlayerPrefsKey::WeatherID();
  // SetWeatherID turns a choice of 1 into a drawn preset and saves the result, so a saved 3 still
  // has to light toggle 1.
  if (id >= 1 && id <= 4) id = 1;
  if (id >= 0 && static_cast<size_t>(id) < WeatherToggles.size() && WeatherToggles[id] && !WeatherToggles[id]->isOn())
    // Quietly: the toggles' own handlers choose a weather, and this only shows the choice.
    WeatherToggles[id]->SetIsOnWithoutNotify(true);
}

void UIWeather::ShowTime() {
  Report("Click:ShowTime");
  SetActive(Panel_Common, false);
  SetActive(MiniMap, false);
  SetActive(Panel_Time, true);
  SetTouchControls(false);
  if (sliderTime && Sky) sliderTime->SetValue(Sky->timeOfDay() / 24.0f);
  // The slider says nothing when it already stood there; the panel still shows the band.
  if (sliderTime) ShowTimeBand(sliderTime->value() * 24.0f);
}

void UIWeather::Hide() {
  SetActive(Panel_Weather, false);
  SetActive(Panel_Time, false);
  SetActive(Panel_Common, true);
  SetTouchControls(true);
}

// Closes whichever panel is open but, unlike Hide, leaves Panel_Common and the touch controls as
// they are.
void UIWeather::OverHide() {
  if (Panel_Weather && Panel_Weather->activeSelf()) Panel_Weather->SetActive(false);
  if (Panel_Time && Panel_Time->activeSelf()) Panel_Time->SetActive(false);
}

void UIWeather::SetWeatherID(int id) {
  Report("Click:SetWeatherID:" + std::to_string(id));
  if (!Sky) return;
  Sky->SetAutoWeather(false);
  if (id == 1) id = Random::Range(1, 5);
  Sky->ChangeWeather(id);
  PlayerPrefsKey::WeatherID(id);
  PlayerPrefsKey::IsAutoWeather(false);
  // Winter presets stop the automatic seasons so that winter stays; the others start at spring and
  // let the seasons move on.
  Sky->SetAutoSeason(!IsWinter(id));
  Sky->ChangeSeason(IsWinter(id) ? Season::Winter : Season::Spring);
}

void UIWeather::AutoWeather() {
  // Saved ahead of the sky check, so the choice is remembered even without a sky.
  PlayerPrefsKey::WeatherID(SkyWeather::kAutomaticWeather);
  PlayerPrefsKey::IsAutoWeather(true);
  if (!Sky) return;
  Sky->SetAutoSeason(true);
  Sky->SetAutoWeather(true);
}

void UIWeather::ChangeTimeClick(int index) {
  Report("Click:ChangeTimeClick:" + std::to_string(index));
  // Index 1 sets 11 / 24, about 0.458.
  if (sliderTime) sliderTime->SetValue(ButtonHour(index) / 24.0f);
}

void UIWeather::ChangeTimeSlider() {
  if (!sliderTime) return;
  // Keeps the time at 0.24 hours or later. The quiet setter avoids raising the slider's change
  // event from inside its own handler.
  if (sliderTime->value() < 0.01f) sliderTime->SetValueWithoutNotify(0.01f);
  const float hours = sliderTime->value() * 24.0f;
  if (Sky) Sky->SetTimeOfDay(hours);
  ShowTimeBand(hours);
}

void UIWeather::ShowTimeBand(float hours) {
  const int band = TimeBand(hours);
  if (ImageBack && static_cast<size_t>(band) < ImagerSet.size()) ImageBack->sprite = ImagerSet[band];
  if (static_cast<size_t>(band) < TimeToggles.size() && TimeToggles[band]) TimeToggles[band]->SetIsOnWithoutNotify(true);
}
