/*
 * Blends the sky, the sunlight, the fog and the falling particles out of the hour, the season and
 * the chosen weather. The setters store a choice and, where particles depend on it, raise a flag.
 * Update moves the clock and the timers on, then Apply works out the render settings and the light
 * afresh from the key colours and the preset, and calls ApplyParticles when the flag is up. Start
 * must come before the first Update, because it records the light's own shadow strength, which
 * Apply scales. BuildWeatherSystem assembles the objects and hands the particle systems over.
 */
#include "content/weather/WeatherSky.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace content {

namespace {

// A weather's id is its row number here, so the order must match kLabels and the id lists of the
// seasons below.
constexpr std::array<WeatherPreset, SkyWeather::kPresetCount> kPresets{{
    {"Clear", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
    {"Few clouds", 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, false},
    {"Cloudy", 0.5f, 0.0f, 0.0f, 0.05f, 0.0f, false},
    {"Broken clouds", 0.7f, 0.0f, 0.0f, 0.1f, 0.0f, false},
    {"Overcast", 0.9f, 0.0f, 0.0f, 0.15f, 0.1f, false},
    {"Rain", 0.9f, 0.7f, 0.0f, 0.3f, 0.2f, false},
    {"Storm", 1.0f, 1.0f, 0.0f, 0.35f, 1.0f, false},
    {"Fog", 0.4f, 0.0f, 0.0f, 0.92f, 0.0f, false},
    {"Snow", 0.8f, 0.0f, 0.6f, 0.3f, 0.0f, true},
    {"Blizzard", 1.0f, 0.0f, 1.0f, 0.7f, 0.3f, true},
    {"Drizzle", 0.7f, 0.3f, 0.0f, 0.2f, 0.0f, false},
    {"Auto", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
}};

constexpr std::array<const char*, SkyWeather::kPresetCount> kLabels{
    "Clear", "Fair", "Cloudy", "Broken", "Overcast", "Rain", "Storm", "Fog", "Snow", "Blizzard", "Drizzle", "Automatic"};

// What automatic weather moves between in each season.
const std::vector<int> kSpringWeathers{0, 1, 2, 3, 4, 5, 6, 7, 10};
// Ids are rows of kPresets. Winter leaves out the rainy ones (5, 6 and 10) and adds Snow (8) and
// Blizzard (9). Keep at least two ids in each list, since NextAutomaticWeather drops the current
// one before it draws.
const std::vector<int> kWinterWeathers{0, 2, 4, 7, 8, 9};

// The sky through the day, before the weather touches it.
struct SkyKey {
  // On a 24-hour clock. The keys must rise strictly from 0 to 24: SampleSky takes the first key
  // not before the hour and divides by the gap to its predecessor.
  float hour;
  Color top, horizon, bottom, light;
  float lightIntensity;
  Color ambient;
};
// The keys at 0 and 24 hold the same colours, so the sky does not jump when the clock wraps at
// midnight.
const std::vector<SkyKey>& SkyKeys() {
  static const std::vector<SkyKey> keys{
      {0.0f, Color::Hex(0x0a1030), Color::Hex(0x1c2a58), Color::Hex(0x0c0e18), Color::Hex(0x8a9ed8), 0.28f, Color{0.10f, 0.12f, 0.24f}},
      {4.5f, Color::Hex(0x0e1638), Color::Hex(0x2a3466), Color::Hex(0x0e1018), Color::Hex(0x8a9ed8), 0.25f, Color{0.12f, 0.13f, 0.25f}},
      {6.0f, Color::Hex(0x34508e), Color::Hex(0xf0a070), Color::Hex(0x4a3c36), Color::Hex(0xffa868), 0.55f, Color{0.38f, 0.33f, 0.34f}},
      {8.5f, Color::Hex(0x3a74cc), Color::Hex(0xb6d2ee), Color::Hex(0x5e5a50), Color::Hex(0xfff0d6), 1.0f, Color{0.45f, 0.48f, 0.55f}},
      {12.5f, Color::Hex(0x2c6cd8), Color::Hex(0xc2dcf4), Color::Hex(0x6a6658), Color::Hex(0xfffaf0), 1.15f, Color{0.50f, 0.53f, 0.60f}},
      {16.5f, Color::Hex(0x3c6cc0), Color::Hex(0xe4caa4), Color::Hex(0x5e5446), Color::Hex(0xffdcaa), 0.95f, Color{0.46f, 0.45f, 0.48f}},
      {19.0f, Color::Hex(0x2a3470), Color::Hex(0xf07848), Color::Hex(0x3c2e2c), Color::Hex(0xff7a48), 0.5f, Color{0.34f, 0.27f, 0.30f}},
      {20.5f, Color::Hex(0x111a42), Color::Hex(0x2c2e5e), Color::Hex(0x0e0e18), Color::Hex(0x8a9ed8), 0.28f, Color{0.12f, 0.13f, 0.25f}},
      {24.0f, Color::Hex(0x0a1030), Color::Hex(0x1c2a58), Color::Hex(0x0c0e18), Color::Hex(0x8a9ed8), 0.28f, Color{0.10f, 0.12f, 0.24f}},
  };
  return keys;
}

SkyKey SampleSky(float hours) {
  const auto& keys = SkyKeys();
  for (size_t i = 1; i < keys.size(); ++i) {
    if (hours <= keys[i].hour) {
      const SkyKey& a = keys[i - 1];
      const SkyKey& b = keys[i];
      // At 7.25 hours the neighbours are 6.0 and 8.5, so t is 0.5 and the light intensity lands
      // halfway between 0.55 and 1.0, at 0.775. The hour 0 falls into the first span with t = 0.
      float t = (hours - a.hour) / (b.hour - a.hour);
      return {hours,
              Color::Lerp(a.top, b.top, t),
              Color::Lerp(a.horizon, b.horizon, t),
              Color::Lerp(a.bottom, b.bottom, t),
              Color::Lerp(a.light, b.light, t),
              Mathf::Lerp(a.lightIntensity, b.lightIntensity, t),
              Color::Lerp(a.ambient, b.ambient, t)};
    }
  }
  return keys.back();
}

constexpr float kSunrise = 6.0f;
constexpr float kSunset = 19.5f;

bool IsDay(float hours) { return hours >= kSunrise && hours <= kSunset; }

// Pitch (down from the horizon) and yaw of the light's travel. The sun climbs from the
// east, stands highest at half past noon, and sets in the west; at night the moon takes
// its place on a lower arc.
Vector2 LightAngles(float hours) {
  if (IsDay(hours)) {
    float f = (hours - kSunrise) / (kSunset - kSunrise);
    // Halfway through the day, at 12.75 hours, f is 0.5: the pitch peaks at 4 + 58 = 62 degrees
    // and the yaw has reached 360. The added 4 keeps the light above the horizon at sunrise and
    // sunset.
    return {4 + std::sin(f * Mathf::PI) * 58.0f, 280.0f + f * 160.0f};
  }
  // Hours after midnight are counted on from the last sunset: 0.75 becomes 5.25 hours into a night
  // of 10.5, so f is 0.5 and the moon stands at its highest, 46 degrees.
  float night = hours > kSunset ? hours - kSunset : hours + 24 - kSunset;
  float f = night / (24 - (kSunset - kSunrise));
  return {6 + std::sin(f * Mathf::PI) * 40.0f, 280.0f + f * 160.0f};
}

// The weights add up to 1, so a colour that is already grey comes back unchanged.
Color Gray(const Color& c) {
  float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {l, l, l, c.a};
}

// Alpha is left alone, and nothing is clamped: a factor above 1 can push a channel past 1.
Color Scaled(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

Color32 Byte(float r, float g, float b, float a) {
  // Clamping comes first, because converting an out-of-range float to a byte is undefined. The
  // added 0.5 rounds to the nearest step, so 0.5 becomes 128.
  auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {q(r), q(g), q(b), q(a)};
}

// A soft round blob; `lumps` > 0 makes it a cloud of several blobs.
TexturePtr SoftTexture(int size, int lumps, uint32_t seed) {
  auto tex = std::make_shared<Texture2D>(size, size, Color32{255, 255, 255, 0});
  struct Blob {
    float x, y, r;
  };
  std::vector<Blob> blobs{{0.5f, 0.5f, 0.45f}};
  uint32_t s = seed;
  // A small linear congruential generator whose product wraps at 32 bits. Dropping the low 8 bits
  // leaves 24, and dividing by 2 to the 24th gives a value from 0 up to, but not including, 1.
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
  };
  if (lumps > 0) {
    blobs = {{0.5f, 0.42f, 0.3f}};
    // Braces evaluate their items from left to right, so x, y and radius take their numbers in a
    // fixed order and a seed gives the same cloud each time. The radius is at least 0.12, which
    // keeps the division by it below valid.
    for (int i = 0; i < lumps; ++i) blobs.push_back({0.22f + next() * 0.56f, 0.35f + next() * 0.3f, 0.12f + next() * 0.14f});
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size, alpha = 0;
      for (const Blob& b : blobs) {
        float d = std::sqrt((u - b.x) * (u - b.x) + (v - b.y) * (v - b.y)) / b.r;
        // The strongest blob wins instead of the sum, so overlapping lumps merge without a bright
        // seam. Alpha falls with the square of the distance and reaches 0 at the blob's edge.
        alpha = std::max(alpha, std::clamp(1.0f - d * d, 0.0f, 1.0f));
      }
      // Clouds are a little darker underneath.
      float shade = lumps > 0 ? 0.82f + 0.18f * v : 1.0f;
      tex->SetPixel(x, y, Byte(shade, shade, shade, alpha));
    }
  tex->Apply();
  return tex;
}

// A thin vertical streak that fades at both ends: a falling rain drop seen in motion.
TexturePtr StreakTexture() {
  constexpr int kSize = 32;
  auto tex = std::make_shared<Texture2D>(kSize, kSize, Color32{255, 255, 255, 0});
  for (int y = 0; y < kSize; ++y) {
    // Half a sine wave over the height: close to 0 in the first and last rows and close to 1 in
    // the middle. Only the four central columns are drawn, the outer two fainter to soften the
    // edge.
    float along = std::sin((y + 0.5f) / kSize * Mathf::PI);
    for (int x = 14; x <= 17; ++x) {
      const float edge = (x == 14 || x == 17) ? 0.45f : 1.0f;
      tex->SetPixel(x, y, Byte(0.9f, 0.93f, 1.0f, along * edge));
    }
  }
  tex->Apply();
  return tex;
}

MaterialPtr ParticleMaterial(const std::string& name, TexturePtr texture) {
  auto m = Material::Create(name, Color::white());
  m->SetMainTexture(std::move(texture));
  m->renderMode = RenderMode::Transparent;
  // Unlit, so scene light does not shade the particles; ApplyParticles works the daylight into the
  // clouds' start colour instead.
  m->lit = false;
  return m;
}

bool CalendarWinter() {
  int month = Clock::Now().month;
  return month == 12 || month == 1 || month == 2;
}

}  // namespace

// An id outside the table gives the nearest end row instead of reading past the array.
const WeatherPreset& Preset(int id) { return kPresets[static_cast<size_t>(std::clamp(id, 0, SkyWeather::kPresetCount - 1))]; }

const char* PresetLabel(int id) { return kLabels[static_cast<size_t>(std::clamp(id, 0, SkyWeather::kPresetCount - 1))]; }

void WeatherSystem::Start() {
  // A light assigned beforehand is kept; otherwise the first directional light found among the
  // engine's objects is used. With none, the sky still changes and Apply skips the light.
  if (!sun) {
    for (GameObject* go : Engine::Get().objects())
      if (auto* l = go->GetComponent<Light>(); l && l->type == LightType::Directional) {
        sun = l;
        break;
      }
  }
  // Must be read before the Apply below, which overwrites shadowStrength. Scaling the stored value
  // each time keeps the cloud factor from multiplying up frame after frame.
  if (sun) baseShadowStrength_ = sun->shadowStrength;
  if (autoSeason_) UpdateSeasonFromCalendar();
  nextAutoChange_ = Time::time() + autoWeatherInterval;
  nextFlash_ = Time::time() + 2;
  Apply(Engine::Get().System<RenderSystem>().settings());
}

void WeatherSystem::OnDestroy() {
  // Neither the engine nor its render system is taken for granted here, and the settings' sun is
  // cleared only if it is this system's light, so one set by somebody else stays.
  if (auto* eng = Engine::Current())
    if (auto* rs = eng->FindSystem<RenderSystem>())
      if (rs->settings().sun == sun.get()) rs->settings().sun = nullptr;
}

void WeatherSystem::UpdateSeasonFromCalendar() {
  // The calendar sets the season when it moves into a new one (and when automatic
  // seasons are switched on); a season chosen in between holds until then, so a player
  // who picks rain in December sees rain.
  const Season calendar = CalendarWinter() ? Season::Winter : Season::Spring;
  if (calendarKnown_ && calendar == calendarSeason_) return;
  calendarKnown_ = true;
  calendarSeason_ = calendar;
  // If the season was already chosen by hand to match, only the remembered calendar season changes
  // and the particles are not rebuilt.
  if (calendar != season_) {
    season_ = calendar;
    particlesDirty_ = true;
  }
}

void WeatherSystem::ChangeWeather(int id) {
  // Asking for automatic weather switches the mode on but leaves the current weather in place
  // until the timer runs out.
  if (id == kAutomaticWeather) {
    SetAutoWeather(true);
    return;
  }
  if (id < 0 || id >= kPresetCount) {
    Log::Warning("Weather " + std::to_string(id) + " does not exist; the sky stays as it is");
    return;
  }
  // The automatic mode is left as it was, since Update changes the weather through this method
  // too. A weather picked while the mode is on lasts until the next timed change.
  weather_ = id;
  particlesDirty_ = true;
}

void WeatherSystem::SetAutoWeather(bool on) {
  // The wait starts over only when the mode goes from off to on, so repeated calls with true
  // cannot keep pushing the change back.
  if (on && !autoWeather_) nextAutoChange_ = Time::time() + autoWeatherInterval;
  autoWeather_ = on;
}

void WeatherSystem::SetAutoSeason(bool on) {
  if (on) calendarKnown_ = false;  // switching on takes the calendar's season now
  autoSeason_ = on;
  if (on) UpdateSeasonFromCalendar();
}

void WeatherSystem::ChangeSeason(Season s) {
  if (s == season_) return;
  season_ = s;
  particlesDirty_ = true;
}

void WeatherSystem::SetTimeOfDay(float hours) {
  hours_ = std::clamp(hours, 0.0f, 24.0f);
  // The clouds' tint is taken from the hour, so a jump in time has to refill them.
  particlesDirty_ = true;
}

int WeatherSystem::NextAutomaticWeather() {
  const auto& list = season_ == Season::Winter ? kWinterWeathers : kSpringWeathers;
  // The current weather is left out so that each automatic change is a visible one. If a pick by
  // hand is not in the season's list, the whole list is open.
  std::vector<int> others;
  for (int id : list)
    if (id != weather_) others.push_back(id);
  return others[static_cast<size_t>(Random::Range(0, static_cast<int>(others.size())))];
}

void WeatherSystem::Update() {
  const float now = Time::time();
  // The weather stays over the player's view wherever the camera goes.
  if (Transform* f = follow.get()) transform()->SetPosition(f->position());
  // The season comes before the weather, so an automatic change in the same frame already draws
  // from the new season's list.
  if (autoSeason_) UpdateSeasonFromCalendar();
  if (autoWeather_ && now >= nextAutoChange_) {
    ChangeWeather(NextAutomaticWeather());
    nextAutoChange_ = now + autoWeatherInterval;
  }
  if (hoursPerSecond > 0) {
    // The remainder wraps the clock past midnight: 23.9 plus 0.2 hours gives 0.1.
    hours_ = std::fmod(hours_ + hoursPerSecond * Time::deltaTime(), 24.0f);
  }
  // Lightning: a short bright flash every few seconds while a storm rages.
  const WeatherPreset& p = Preset(weather_);
  // The old flash fades before a new one is lit, so a new flash reaches Apply with its full 0.12
  // seconds. Fading goes on outside the storm test, so a flash still ends if the weather changes
  // in the middle of it.
  if (flash_ > 0) flash_ = std::max(0.0f, flash_ - Time::deltaTime());
  if (p.storm >= 0.5f && now >= nextFlash_) {
    flash_ = 0.12f;
    nextFlash_ = now + Random::Range(3.0f, 8.0f);
  }
  Apply(Engine::Get().System<RenderSystem>().settings());
}

// Everything is worked out from the hour, the season and the preset, never from the previous
// frame's settings. The order matters: grey, then frost, then storm darkness, and the lightning
// last so that the storm does not dim it.
void WeatherSystem::Apply(RenderSettings& rs) {
  const WeatherPreset& p = Preset(weather_);
  const bool winter = season_ == Season::Winter;
  SkyKey sky = SampleSky(hours_);

  const float cover = p.cloudCover;
  // Even a full cover leaves a quarter of the sky's own colour, so dusk and night still show
  // through.
  const float greyMix = cover * 0.75f;
  Color top = Color::Lerp(sky.top, Scaled(Gray(sky.top), 1.15f), greyMix);
  Color horizon = Color::Lerp(sky.horizon, Gray(sky.horizon), greyMix * 0.9f);
  Color bottom = Color::Lerp(sky.bottom, Gray(sky.bottom), greyMix);
  if (winter) {
    // A cold, pale winter sky.
    const Color frost{0.78f, 0.84f, 0.92f};
    const float day = IsDay(hours_) ? 0.25f : 0.08f;
    top = Color::Lerp(top, Scaled(frost, sky.lightIntensity * 0.8f), day);
    horizon = Color::Lerp(horizon, Scaled(frost, std::max(0.3f, sky.lightIntensity)), day + 0.1f);
  }
  // A full storm keeps 45% of the brightness; Blizzard, at 0.3, keeps about 83%.
  const float darken = 1 - 0.55f * p.storm;
  top = Scaled(top, darken);
  horizon = Scaled(horizon, darken);
  bottom = Scaled(bottom, darken);

  Color ambient = Scaled(sky.ambient, (1 - 0.3f * cover) * (1 - 0.35f * p.storm));
  if (winter) ambient = Color::Lerp(ambient, Scaled(Color{0.6f, 0.66f, 0.78f}, sky.lightIntensity * 0.5f), 0.3f);
  if (flash_ > 0) {
    top = top + Color{0.5f, 0.5f, 0.6f, 0};
    horizon = horizon + Color{0.5f, 0.5f, 0.6f, 0};
    ambient = ambient + Color{0.7f, 0.7f, 0.8f, 0};
  }

  rs.skyTopColor = top;
  rs.skyHorizonColor = horizon;
  rs.skyBottomColor = bottom;
  rs.ambientLight = ambient;
  // The disc is the sun by day and a smaller, paler moon by night; clouds hide it.
  const bool day = IsDay(hours_);
  rs.sunSize = cover >= 0.85f || p.fog > 0.8f ? 0 : (day ? 0.045f : 0.03f);
  rs.sunIntensity = (day ? 1.0f : 0.6f) * (1 - 0.7f * cover);

  // Fog closes in with the weather; precipitation thickens it.
  const float fog = std::clamp(p.fog + 0.15f * p.rain + 0.25f * p.snow, 0.0f, 1.0f);
  rs.fog = true;
  rs.fogMode = FogMode::Linear;
  // Rain has 0.3 fog plus 0.15 * 0.7, about 0.41, so the fog starts near 27 and ends near 202.
  // Blizzard reaches 0.95, which draws the end in to about 43.
  rs.fogStartDistance = Mathf::Lerp(45.0f, 1.0f, fog);
  rs.fogEndDistance = Mathf::Lerp(320.0f, 28.0f, fog);
  // The horizon already carries the frost, the storm's darkening and the flash, so the fog takes
  // them on as well and distant things blend into the sky.
  rs.fogColor = Color::Lerp(horizon, Scaled(Gray(horizon), 1.05f), fog * 0.6f);
  rs.fogColor.a = 1;
  rs.fogSunScatter = day ? 0.3f * (1 - cover) : 0;

  if (Light* light = sun.get()) {
    Vector2 angles = LightAngles(hours_);
    light->transform()->SetRotation(Quaternion::Euler(angles.x, angles.y, 0));
    light->color = sky.light;
    // At 12.5 hours in a storm this is 1.15 * 0.4 * 0.6, about 0.28. The flash is added after the
    // dimming, so it stands out against the dark.
    light->intensity = sky.lightIntensity * (1 - 0.6f * cover) * (1 - 0.4f * p.storm) + (flash_ > 0 ? 1.5f : 0);
    // Under a cloud cover shadows go soft and faint; at night the moon's are faint too.
    light->shadowStrength = baseShadowStrength_ * (1 - 0.8f * cover) * (day ? 1.0f : 0.5f);
  }
  // Done only on a change, because ApplyParticles clears and refills the clouds; in every frame
  // they would never drift.
  if (particlesDirty_) ApplyParticles();
}

void WeatherSystem::ApplyParticles() {
  particlesDirty_ = false;
  const WeatherPreset& p = Preset(weather_);
  const bool winter = season_ == Season::Winter;
  // In winter whatever falls is snow.
  const float rainAmount = winter ? 0 : p.rain;
  // The larger of the two counts, so Rain at 0.7 in winter falls as snow at 0.7, while Blizzard
  // keeps its 1.0.
  const float snowAmount = winter ? std::max(p.snow, p.rain) : p.snow;
  if (ParticleSystem* r = rain.get()) {
    r->rateOverTime = 1100 * rainAmount;
    // The burst belongs to the start alone. Going from Drizzle to Storm finds the rain playing and
    // changes just its rate.
    if (rainAmount > 0 && !r->isPlaying()) {
      r->Play();
      r->Emit(static_cast<int>(rainAmount * 700));  // it is already raining
    }
    if (rainAmount <= 0) r->Stop(true);
  }
  if (ParticleSystem* s = snow.get()) {
    s->rateOverTime = 320 * snowAmount;
    if (snowAmount > 0 && !s->isPlaying()) {
      s->Play();
      s->Emit(static_cast<int>(snowAmount * 900));  // the air is already full of flakes
    }
    if (snowAmount <= 0) s->Stop(true);
  }
  if (ParticleSystem* c = clouds.get()) {
    const int count = static_cast<int>(p.cloudCover * 60);
    const SkyKey sky = SampleSky(hours_);
    // Noon light is capped at 1 and the night's 0.28 gives about 0.45, so clouds stay visible in
    // the dark. A full storm halves either.
    const float light = std::clamp(0.25f + sky.lightIntensity * 0.7f, 0.2f, 1.0f) * (1 - 0.5f * p.storm);
    Color tint = Color::Lerp(Color::white(), sky.light, 0.35f);
    c->startColor = Color{tint.r * light, tint.g * light, tint.b * light, 0.9f};
    c->endColor = Color::white();
    // New clouds replace those that expire: 30 clouds living 240 seconds need 0.125 a second,
    // which keeps the number near the count emitted below.
    c->rateOverTime = static_cast<float>(count) / std::max(1.0f, c->startLifetime);
    // The old clouds carry the old tint and would add to the new count, so they go before the new
    // ones are emitted.
    c->Clear();
    if (count > 0) {
      if (!c->isPlaying()) c->Play();
      c->Emit(count);
    } else {
      c->Stop(true);
    }
  }
}

// Without a sun a light is created, and without a follow target Update leaves the root where it
// stands. The particle systems are children of the root, so moving it carries all three emitters
// along.
WeatherSystem* BuildWeatherSystem(Light* sun, Transform* follow) {
  Engine& eng = Engine::Get();
  eng.BeginConstruction();
  GameObject* root = GameObject::Create("WeatherSystem");
  if (!sun) {
    GameObject* sunObject = GameObject::Create("Sun");
    sun = sunObject->AddComponent<Light>();
  }
  auto* system = root->AddComponent<WeatherSystem>();
  system->sun = sun;
  system->follow = follow;

  // Precipitation falls from a box over the camera: the emitters point down.
  GameObject* rainObject = GameObject::Create("Rain", root->transform());
  rainObject->transform()->SetLocalPosition({0, 9, 8});
  rainObject->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));
  auto* rain = rainObject->AddComponent<ParticleSystem>();
  rain->SetSharedMaterial(ParticleMaterial("Rain", StreakTexture()));
  rain->shape = ParticleShape::Box;
  rain->shapeBoxSize = {30, 26, 14};
  // Drops already falling stay on their own path when the root follows the camera; only the
  // emitter moves with it.
  rain->simulationSpace = ParticleSimulationSpace::World;
  rain->startSpeed = 16;
  rain->startSpeedRandom = 2;
  // At about 16 units a second a drop covers some 17 units in its life, well past the 9 units
  // between the emitter and the root.
  rain->startLifetime = 1.1f;
  rain->startSize = 0.5f;
  rain->startColor = Color{0.85f, 0.9f, 1.0f, 0.8f};
  rain->fadeOut = 0.1f;
  rain->maxParticles = 2500;
  // ApplyParticles decides when to start it, so it must not begin raining under a dry preset.
  rain->playOnAwake = false;
  rain->SetSeed(11);

  GameObject* snowObject = GameObject::Create("Snow", root->transform());
  snowObject->transform()->SetLocalPosition({0, 5, 8});
  snowObject->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));
  auto* snow = snowObject->AddComponent<ParticleSystem>();
  snow->SetSharedMaterial(ParticleMaterial("Snow", SoftTexture(16, 0, 5)));
  snow->shape = ParticleShape::Box;
  snow->shapeBoxSize = {30, 26, 14};
  snow->simulationSpace = ParticleSimulationSpace::World;
  snow->startSpeed = 1.4f;
  snow->startSpeedRandom = 0.5f;
  // Eight seconds at about 1.4 units a second is a fall of some 11 units, from 5 above the root to
  // below it. At the full rate of 320 a second about 2560 flakes are alive, within the limit of
  // 4000.
  snow->startLifetime = 8;
  snow->startLifetimeRandom = 1;
  snow->startSize = 0.14f;
  snow->startSizeRandom = 0.05f;
  snow->maxParticles = 4000;
  snow->playOnAwake = false;
  snow->SetSeed(23);

  // Clouds drift slowly across a wide sheet high above.
  GameObject* cloudObject = GameObject::Create("Clouds", root->transform());
  cloudObject->transform()->SetLocalPosition({0, 48, 60});
  cloudObject->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  auto* clouds = cloudObject->AddComponent<ParticleSystem>();
  auto cloudMaterial = ParticleMaterial("Clouds", SoftTexture(64, 6, 41));
  clouds->SetSharedMaterial(cloudMaterial);
  clouds->shape = ParticleShape::Box;
  clouds->shapeBoxSize = {220, 14, 220};
  clouds->simulationSpace = ParticleSimulationSpace::World;
  clouds->startSpeed = 0.8f;
  clouds->startSpeedRandom = 0.3f;
  // In 240 seconds a cloud drifts about 190 units, close to the width of the sheet it was born in.
  clouds->startLifetime = 240;
  clouds->startSize = 34;
  clouds->startSizeRandom = 12;
  clouds->fadeOut = 0.05f;
  clouds->maxParticles = 200;
  clouds->playOnAwake = false;
  clouds->SetSeed(37);

  system->rain = rain;
  system->snow = snow;
  system->clouds = clouds;
  eng.EndConstruction();
  return system;
}

}  // namespace content
