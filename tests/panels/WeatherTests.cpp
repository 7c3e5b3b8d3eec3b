// Weather and time of day: the presets change the sky, fog and precipitation; weather 1
// stands for 1-4; winter weathers force winter; automatic weather moves by itself; the
// stored weather returns one second after the scene starts; the time slider's floor,
// its bands and the sun's path.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "talking/UIWeather.h"
#include "tests/panels/PanelsFixture.h"

using namespace engine;

namespace ptest {
namespace {

// The weights add up to 1, so a grey of 0.5 has brightness 0.5, while pure blue counts for just
// 0.11.
float Luma(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

class WeatherTest : public PanelsTest {
 protected:
  UIWeather& ui() { return *panels.weather; }
  content::WeatherSystem& sky() { return *panels.sky; }
  // The look is applied to a fresh local RenderSettings, so no frame has to run and two looks can
  // be compared side by side without one overwriting the other.
  RenderSettings Look(int weather, float hours = 12, Season season = Season::Spring) {
    sky().ChangeWeather(weather);
    sky().ChangeSeason(season);
    sky().SetTimeOfDay(hours);
    RenderSettings rs;
    sky().Apply(rs);
    return rs;
  }
  void Seconds(double s) {
    auto& backend = static_cast<HeadlessBackend&>(eng->backend());
    backend.SetFrameDelta(0.05);
    // Frames are 0.05 s long, and the added 0.5 rounds to the nearest count: 0.3 / 0.05 comes out
    // just under 6 in floating point and would otherwise be cut to 5 frames.
    eng->RunFrames(static_cast<int>(s / 0.05 + 0.5));
    // Single steps after this call run at 1/60 s again.
    backend.SetFrameDelta(1.0 / 60);
  }
};

TEST_F(WeatherTest, PresetsChangeTheSkyVisibly) {
  const RenderSettings clear = Look(0);
  const RenderSettings overcast = Look(4);
  const RenderSettings storm = Look(6);
  const RenderSettings fog = Look(7);
  const RenderSettings snow = Look(8, 12, Season::Winter);
  // Clouds grey the blue sky and hide the sun.
  EXPECT_GT(clear.skyTopColor.b - clear.skyTopColor.r, 0.3f);
  // Blue minus red measures how blue the sky is. Overcast must lose more than half of that
  // difference, which a merely darker blue might not do.
  EXPECT_LT(overcast.skyTopColor.b - overcast.skyTopColor.r, 0.5f * (clear.skyTopColor.b - clear.skyTopColor.r));
  EXPECT_GT(clear.sunSize, 0);
  EXPECT_EQ(overcast.sunSize, 0);
  // A storm is much darker; fog comes close.
  EXPECT_LT(Luma(storm.skyHorizonColor), 0.6f * Luma(clear.skyHorizonColor));
  EXPECT_LT(Luma(storm.ambientLight), Luma(clear.ambientLight));
  EXPECT_LT(fog.fogEndDistance, 0.25f * clear.fogEndDistance);
  EXPECT_LT(snow.fogEndDistance, clear.fogEndDistance);
  // Each look differs from the others somewhere a player sees it.
  std::set<std::tuple<float, float, float>> looks;
  for (int id = 0; id <= 10; ++id) {
    // Each preset is viewed in its own kind of season, since a winter weather belongs with winter.
    RenderSettings rs = Look(id, 12, content::Preset(id).winter ? Season::Winter : Season::Spring);
    // Three sampled values stand for a look. The set drops equal triples, so a size of 11 means
    // that ids 0 to 10 all differ.
    looks.insert({rs.skyHorizonColor.r + rs.skyTopColor.g, rs.fogEndDistance, rs.ambientLight.b});
  }
  EXPECT_EQ(looks.size(), 11u);
}

TEST_F(WeatherTest, RainSnowAndCloudsFallForTheirPresets) {
  auto counts = [&](int weather, Season season) {
    sky().ChangeWeather(weather);
    sky().ChangeSeason(season);
    // Particles left from the weather before would be counted too, so rain and snow start from
    // none and the counts show what one second produces.
    sky().rain->Clear();
    sky().snow->Clear();
    Seconds(1);
    return std::array<int, 3>{sky().rain->particleCount(), sky().snow->particleCount(), sky().clouds->particleCount()};
  };
  // Automatic weather could replace the chosen preset while the second runs.
  sky().SetAutoWeather(false);
  sky().SetAutoSeason(false);  // the calendar says May; these seasons are chosen
  auto clear = counts(0, Season::Spring);
  EXPECT_EQ(clear, (std::array<int, 3>{0, 0, 0}));
  auto rain = counts(5, Season::Spring);
  EXPECT_GT(rain[0], 100);
  EXPECT_EQ(rain[1], 0);
  EXPECT_GT(rain[2], 20);
  auto snow = counts(8, Season::Winter);
  EXPECT_EQ(snow[0], 0);
  EXPECT_GT(snow[1], 100);
  // In winter the rain falls as snow.
  auto winterRain = counts(5, Season::Winter);
  EXPECT_EQ(winterRain[0], 0);
  EXPECT_GT(winterRain[1], 100);
}

TEST_F(WeatherTest, AStormFlashesWithLightning) {
  sky().SetAutoWeather(false);
  sky().ChangeWeather(6);
  bool flashed = false;
  // Lightning is lit for some frames and dark for others, so each frame is checked and the loop
  // ends at the first flash.
  for (int i = 0; i < 400 && !flashed; ++i) {
    eng->Step();
    flashed = sky().lightningOn();
  }
  EXPECT_TRUE(flashed);
}

TEST_F(WeatherTest, WeatherOneStandsForOneToFour) {
  std::set<int> seen;
  // Were the four equally likely, 40 draws that show two values or fewer would have a chance of
  // about 6 in 2 to the power 40, so asking for three does not make the test flaky.
  for (int i = 0; i < 40; ++i) {
    ui().SetWeatherID(1);
    const int stored = PlayerPrefsKey::WeatherID();
    ASSERT_GE(stored, 1);
    ASSERT_LE(stored, 4);
    // The id that was drawn is stored, not the 1 that was asked for, so the same weather can be
    // brought back later.
    EXPECT_EQ(sky().currentWeather(), stored);
    seen.insert(stored);
  }
  EXPECT_GE(seen.size(), 3u);
  // The event, in contrast, carries the requested id.
  EXPECT_TRUE(Sent("Click:SetWeatherID:1"));
  EXPECT_FALSE(PlayerPrefsKey::IsAutoWeather());
  // The panel shows the choice on toggle 1 whichever of the four it was.
  ui().SetWeatherID(3);
  // Weather 3 lights toggle 1. Lighting it must not count as a click, or a new draw from 1 to 4
  // could replace the stored 3.
  ui().ShowWeather();
  EXPECT_TRUE(ui().WeatherToggles[1]->isOn());
  EXPECT_EQ(PlayerPrefsKey::WeatherID(), 3) << "showing the panel chooses nothing";
}

TEST_F(WeatherTest, WinterWeatherForcesWinterAndSpringReturns) {
  // A winter preset sets the season and also stops automatic seasons, which might otherwise take
  // the May calendar's spring again.
  ui().SetWeatherID(8);
  EXPECT_EQ(sky().season(), Season::Winter);
  EXPECT_FALSE(sky().autoSeason());
  EXPECT_FALSE(sky().autoWeather());
  EXPECT_EQ(PlayerPrefsKey::WeatherID(), 8);
  ui().SetWeatherID(5);
  EXPECT_EQ(sky().season(), Season::Spring);
  // Leaving winter weather hands the season back to the calendar, while the weather itself stays
  // chosen.
  EXPECT_TRUE(sky().autoSeason());
  EXPECT_EQ(sky().currentWeather(), 5);
}

TEST_F(WeatherTest, AutomaticWeatherChangesByItselfAndStopsWhenAPresetIsChosen) {
  // With an interval of 2 s, the 5 s below would hold two automatic changes if the chosen preset
  // did not switch them off.
  sky().autoWeatherInterval = 2;
  ui().SetWeatherID(0);
  Seconds(5);
  EXPECT_EQ(sky().currentWeather(), 0) << "a chosen preset stays";
  ui().AutoWeather();
  // Automatic weather is stored as 11, one past the last preset id, 10.
  EXPECT_EQ(PlayerPrefsKey::WeatherID(), 11);
  EXPECT_TRUE(PlayerPrefsKey::IsAutoWeather());
  std::set<int> seen{sky().currentWeather()};
  for (int i = 0; i < 6; ++i) {
    // 2.1 s is 42 frames of 0.05 s, just over one interval, so each round gives the weather time
    // to change.
    Seconds(2.1);
    seen.insert(sky().currentWeather());
  }
  EXPECT_GE(seen.size(), 3u);
  for (int id : seen) EXPECT_FALSE(content::Preset(id).winter) << "spring weathers only, in spring";
}

TEST_F(WeatherTest, AChosenSeasonHoldsUntilTheCalendarMovesOn) {
  Clock::Set({2024, 12, 20, 10, 0, 0});
  // The sky reads the calendar while frames run, so the new date takes effect with this step.
  eng->Step();
  EXPECT_EQ(sky().season(), Season::Winter) << "the calendar moved into winter";
  ui().SetWeatherID(5);
  // For three seconds the December calendar disagrees with the chosen spring. The season must
  // hold, and the rain must stay rain, because in winter it would fall as snow.
  Seconds(3);
  EXPECT_EQ(sky().season(), Season::Spring) << "rain chosen in December stays rain";
  EXPECT_GT(sky().rain->particleCount(), 0);
  EXPECT_EQ(sky().snow->particleCount(), 0);
  ui().AutoWeather();
  EXPECT_EQ(sky().season(), Season::Winter) << "automatic seasons take the calendar's again";
  // Here the calendar itself moves from winter to spring, and the automatic season follows it.
  Clock::Set({2025, 3, 2, 10, 0, 0});
  eng->Step();
  EXPECT_EQ(sky().season(), Season::Spring);
}

TEST_F(WeatherTest, AFreshInstallStartsWithAutomaticWeatherAndSeasons) {
  // 1.5 s goes past the one-second mark at which a stored weather would return, so the checks see
  // the state after that moment.
  Seconds(1.5);
  EXPECT_TRUE(sky().autoWeather());
  EXPECT_TRUE(sky().autoSeason());
  EXPECT_EQ(sky().season(), Season::Spring);  // the test clock stands in May
}

TEST_F(WeatherTest, TheStoredWeatherReturnsOneSecondAfterTheSceneStarts) {
  // SetUp has already built a scene for a new player. This second build replaces it, with the
  // preferences filled in first so the scene finds a stored weather.
  Build({.beforeBuild = [] {
           PlayerPrefsKey::WeatherID(9);
           PlayerPrefsKey::IsAutoWeather(false);
         },
         .screen = {},
         .adMode = AdFillMode::Fill});
  // Build ran half a second of frames already.
  sky().SetTimeOfDay(7);
  // Half a second has passed, so this makes 0.8 s, still short of one second; the next 0.5 s makes
  // 1.3 s and crosses it.
  Seconds(0.3);
  EXPECT_NE(sky().currentWeather(), 9);
  Seconds(0.5);
  EXPECT_EQ(sky().currentWeather(), 9);
  EXPECT_EQ(sky().season(), Season::Winter);
  EXPECT_FALSE(sky().autoSeason());
  EXPECT_FALSE(sky().autoWeather());
  EXPECT_FLOAT_EQ(sky().timeOfDay(), 7) << "the time of day is not restored";
}

TEST_F(WeatherTest, TheSliderHasAFloorAndLandsInTheBands) {
  ui().ShowTime();
  // The slider runs over a day as a fraction, so its floor of 0.01 is 0.01 * 24 = 0.24 hours,
  // which falls in the night band, 3.
  ui().sliderTime->SetValue(0);
  EXPECT_FLOAT_EQ(ui().sliderTime->value(), 0.01f);
  EXPECT_NEAR(sky().timeOfDay(), 0.24f, 1e-4f);
  EXPECT_TRUE(ui().TimeToggles[3]->isOn());
  EXPECT_EQ(ui().ImageBack->sprite, ui().ImagerSet[3]);
  struct Case {
    int button;
    float hours;
    int band;
  };
  // The last case asks for hour 0, which the slider's floor lifts to 0.24, still in band 3.
  for (Case c : {Case{0, 6, 0}, Case{1, 11, 1}, Case{2, 15, 2}, Case{3, 20, 3}, Case{7, 0, 3}}) {
    SCOPED_TRACE(c.button);
    ui().ChangeTimeClick(c.button);
    EXPECT_NEAR(sky().timeOfDay(), std::max(c.hours, 0.24f), 1e-3f);
    // Exactly one toggle may be lit, so the other three are checked to be off as well.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ui().TimeToggles[static_cast<size_t>(i)]->isOn(), i == c.band) << i;
    EXPECT_EQ(ui().ImageBack->sprite, ui().ImagerSet[static_cast<size_t>(c.band)]);
    EXPECT_TRUE(Sent("Click:ChangeTimeClick:" + std::to_string(c.button)));
  }
  // Bands begin at 6, 11, 15 and 20 hours. A time just below a border belongs to the band before
  // it, and the hours before 6 wrap round to band 3.
  EXPECT_EQ(UIWeather::TimeBand(5.99f), 3);
  EXPECT_EQ(UIWeather::TimeBand(10.99f), 0);
  EXPECT_EQ(UIWeather::TimeBand(14.99f), 1);
  EXPECT_EQ(UIWeather::TimeBand(19.99f), 2);
}

TEST_F(WeatherTest, TheSunFollowsTheHourAndTheNightIsDark) {
  sky().SetAutoWeather(false);
  sky().ChangeWeather(0);
  // The hour goes in through the slider as a fraction of the day, and one step lets the light and
  // the settings follow. The pair holds copies, so a later call leaves earlier results alone.
  auto at = [&](float hours) {
    ui().sliderTime->SetValue(hours / 24);
    eng->Step();
    return std::make_pair(sun->direction(), CurrentRenderSettings());
  };
  auto [morningDir, morning] = at(7);
  auto [noonDir, noon] = at(12.5f);
  auto [eveningDir, evening] = at(18);
  // Night must stay the last call, because the intensity check below reads the live sun and not a
  // saved value.
  auto [nightDir, night] = at(1);
  // Higher at noon (the light travels more steeply down), east in the morning, west at evening.
  EXPECT_LT(noonDir.y, morningDir.y - 0.3f);
  EXPECT_LT(noonDir.y, eveningDir.y - 0.3f);
  // A negative product means that the two x directions have opposite signs.
  EXPECT_LT(morningDir.x * eveningDir.x, 0) << "the sun crosses the sky";
  EXPECT_LT(Luma(night.skyTopColor), 0.35f * Luma(noon.skyTopColor));
  EXPECT_GT(night.skyTopColor.b, night.skyTopColor.r) << "night is dark blue";
  EXPECT_LT(sun->intensity, 0.4f) << "the moon lights less than the sun";
  EXPECT_GT(evening.skyHorizonColor.r, evening.skyHorizonColor.b) << "a warm evening horizon";
  (void)morning;
}

TEST_F(WeatherTest, OpeningAPanelHidesTheMenuAndHideBringsItBack) {
  ui().ShowWeather();
  EXPECT_TRUE(Open(ui().Panel_Weather));
  EXPECT_FALSE(Open(ui().Panel_Common));
  EXPECT_TRUE(Sent("Click:ShowWeather"));
  ui().Hide();
  EXPECT_FALSE(Open(ui().Panel_Weather));
  EXPECT_TRUE(Open(ui().Panel_Common));
  ui().ShowTime();
  // Opening the time panel sets the slider from the sky's current hour.
  EXPECT_NEAR(ui().sliderTime->value(), sky().timeOfDay() / 24, 1e-5f);
  ui().OverHide();
  EXPECT_FALSE(Open(ui().Panel_Time));
  EXPECT_FALSE(Open(ui().Panel_Common)) << "OverHide hides the panel and nothing else";
  // In the walk scene the touch controls are off while a panel is open.
  ui().IsWalkScene = true;
  ui().ShowWeather();
  EXPECT_FALSE(eng->System<InputState>().touchControlsEnabled);
  ui().Hide();
  EXPECT_TRUE(eng->System<InputState>().touchControlsEnabled);
}

}  // namespace
}  // namespace ptest
