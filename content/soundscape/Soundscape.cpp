/*
 * Turns the state of the scene into volumes for two audio streams and wires up the objects that
 * play them. Each Update moves a duck factor toward 0 or 1 according to the voice state, then
 * derives the ambience layer levels from sky, hour and pond distance, and finally writes both
 * group volumes. Layer levels go to the ambience stream, while ducking and the player's settings
 * act on the mixer groups, so the two never overwrite each other. BuildSoundscape has to fill in
 * the wiring before Start runs, because Start reads it to choose the first volumes and begin
 * playback.
 */
#include "content/soundscape/Soundscape.h"

#include <algorithm>
#include <cmath>

#include "content/weather/WeatherSky.h"
#include "engine/audio/AudioEffect.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/FreeverbReverb.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/PlayerPrefs.h"
#include "talking/RepeatStates.h"
#include "talking/RepeatStateMachine.h"

using namespace engine;

namespace soundscape {

namespace {

// Cubic ease from 0 at edge0 to 1 at edge1, flat outside them. The edges must differ, since their
// distance is the divisor. Smooth(4.5, 6.5, 5.5) gives t = 0.5 and returns 0.5.
float Smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A little room around the music, so the marimba and harp sound played, not printed.
class MusicRoom : public AudioEffect {
 public:
  void Prepare(int sampleRate, int channels, int) override {
    reverb_.Prepare(sampleRate, channels);
    reverb_.SetRoomSize(0.55f);
    reverb_.SetDamping(0.55f);
    reverb_.wet = 0.22f;
    reverb_.dry = 0.9f;
    rate_ = sampleRate;
  }
  void Process(float* data, int frames) override { reverb_.Process(data, frames); }
  // Counts three seconds at the prepared rate as reverb tail, so the limit in frames follows the
  // device rate.
  bool IsRinging(int64_t since) const override { return since < static_cast<int64_t>(rate_) * 3; }

 private:
  FreeverbReverb reverb_;
  int rate_ = 48000;
};

}  // namespace

std::array<float, static_cast<size_t>(AmbienceLayer::Count)> AmbienceLevels(const AmbienceScene& s) {
  static const content::WeatherPreset kClear{"Clear", 0, 0, 0, 0, 0, false};
  const content::WeatherPreset& w = s.weather ? *s.weather : kClear;
  // The second fmod brings negative hours into the day as well: -1 becomes 23, and 25 becomes 1.
  const float h = std::fmod(std::fmod(s.hours, 24.0f) + 24.0f, 24.0f);
  // Birds from dawn (before six) to dusk (quiet by eight, when the time panel calls it
  // night), busiest in the morning; crickets take over as they fall quiet.
  const float day = Smooth(4.5f, 6.5f, h) * (1 - Smooth(18.0f, 19.8f, h));
  const float morning = 1 - Smooth(8.0f, 11.0f, h);
  // The product is the daytime share, so its complement holds across midnight without a special
  // case: at 22 both ramps are 1, giving 1 - 1 * 0 = 1, and at noon it is 1 - 1 * 1 = 0.
  const float night = 1 - Smooth(4.0f, 5.5f, h) * (1 - Smooth(18.5f, 20.0f, h));
  // Winter moves rain over to snow, taking the larger of the two rather than their sum. With rain
  // at zero, only the storm term can then raise the wetness below.
  const float rain = s.winter ? 0.0f : w.rain;
  const float snow = s.winter ? std::max(w.rain, w.snow) : w.snow;
  // Birds and crickets go quiet from the first drizzle on.
  const float wet = std::clamp(rain * 3.4f + w.storm, 0.0f, 1.0f);

  std::array<float, static_cast<size_t>(AmbienceLayer::Count)> out{};
  // The clamp matters for sums such as the wind, which reaches 1.5 when cloud cover, storm and
  // snow are all 1.
  auto set = [&](AmbienceLayer l, float v) { out[static_cast<size_t>(l)] = std::clamp(v, 0.0f, 1.0f); };
  set(AmbienceLayer::Birds, day * (0.75f + 0.25f * morning) * (1 - wet) * (1 - 0.5f * w.fog) * (s.winter ? 0.3f : 1.0f) *
                                (1 - 0.3f * w.cloudCover));
  // Crickets sing in warm nights only, and not in the rain.
  set(AmbienceLayer::Crickets, night * (1 - wet) * (s.winter ? 0.0f : 1.0f));
  set(AmbienceLayer::Wind, 0.15f + 0.3f * w.cloudCover + 0.55f * w.storm + 0.5f * snow);
  set(AmbienceLayer::Water, s.pondProximity * (1 - 0.5f * rain));
  set(AmbienceLayer::Rain, rain);
  return out;
}

AudioMixerGroup* Soundscape::musicGroup() const { return music ? music->outputAudioMixerGroup.get() : nullptr; }
AudioMixerGroup* Soundscape::ambienceGroup() const {
  return ambience ? ambience->outputAudioMixerGroup.get() : nullptr;
}

void Soundscape::ReadSettings() {
  musicOn_ = PlayerPrefs::GetInt("Music") != 1;
  soundOn_ = PlayerPrefs::GetInt("Sound") != 1;
}

// The duck factor jumps straight to its goal here, and volumes are applied before Play, so a scene
// that opens while the voice is listening starts silent instead of fading down.
void Soundscape::Start() {
  ReadSettings();
  if (voice) {
    const RepeatStates st = voice->currentState();
    duck_ = st == RepeatStates::Listen || st == RepeatStates::Speak ? 0.0f : 1.0f;
  }
  UpdateAmbience();
  ApplyVolumes();
  if (music && !music->isPlaying()) music->Play();
  if (ambience && ambienceStream && !ambience->isPlaying()) ambience->Play();
}

void Soundscape::Update() {
  // Audio runs on real time, whatever a modal panel does to the game's clock.
  const float dt = Time::unscaledDeltaTime();
  settingsClock_ += dt;
  if (settingsClock_ >= 0.5f) {
    settingsClock_ = 0;
    ReadSettings();
  }
  bool quiet = false;
  if (voice) {
    const RepeatStates st = voice->currentState();
    quiet = st == RepeatStates::Listen || st == RepeatStates::Speak;
  }
  // Linear steps that cover the full range in the given time: at 60 frames a second, 0.12 s falls
  // by about 0.139 a frame and is silent after 8. The 0.001 floor keeps a zero duration from
  // dividing by zero.
  if (quiet) duck_ = std::max(0.0f, duck_ - dt / std::max(0.001f, duckSeconds));
  else duck_ = std::min(1.0f, duck_ + dt / std::max(0.001f, returnSeconds));
  UpdateAmbience();
  ApplyVolumes();
}

void Soundscape::OnApplicationPause(bool paused) {
  for (AudioSource* s : {music.get(), ambience.get()}) {
    if (!s) continue;
    if (paused) s->Pause();
    else s->UnPause();
  }
}

void Soundscape::UpdateAmbience() {
  if (!ambienceStream) return;
  AmbienceScene scene;
  if (content::WeatherSystem* s = sky.get()) {
    scene.weather = &content::Preset(s->currentWeather());
    scene.winter = s->season() == Season::Winter;
    scene.hours = s->timeOfDay();
    // Only the change from off to on triggers thunder, so a flash lasting several frames gives one
    // roll.
    const bool flash = s->lightningOn();
    if (flash && !flashWas_) ambienceStream->Thunder(0.5f + 0.5f * scene.weather->storm);
    flashWas_ = flash;
  }
  if (Transform* f = focus.get(); f && pondRadius > 0) {
    // Height is ignored. Proximity is 1 up to one unit past the radius and fades to 0 fifteen
    // units further: with radius 4, a distance of 12.5 gives 0.5.
    const Vector3 p = f->position();
    const float d = std::hypot(p.x - pondCentre.x, p.z - pondCentre.z);
    scene.pondProximity = 1 - Smooth(pondRadius + 1, pondRadius + 16, d);
  }
  const auto levels = AmbienceLevels(scene);
  for (size_t i = 0; i < levels.size(); ++i) ambienceStream->SetLevel(static_cast<AmbienceLayer>(i), levels[i]);
}

void Soundscape::ApplyVolumes() {
  // A smooth curve rather than the straight ramp: the fall starts at once and the
  // return eases in.
  const float d = duck_ * duck_ * (3 - 2 * duck_);
  // Switching a setting off only zeroes the group's volume; the source is not stopped here, so
  // switching it on again needs no restart.
  if (AudioMixerGroup* g = musicGroup()) g->volume = musicOn_ ? musicVolume * d : 0.0f;
  if (AudioMixerGroup* g = ambienceGroup()) g->volume = soundOn_ ? ambienceVolume * d : 0.0f;
}

Soundscape* BuildSoundscape(const SoundscapeInputs& in) {
  GameObject* go = GameObject::Create("Soundscape");
  auto* scape = go->AddComponent<Soundscape>();
  scape->mixer = AudioMixer::Create("SceneMixer");
  auto musicGroup = scape->mixer->AddGroup("Music");
  musicGroup->AddEffect(std::make_unique<MusicRoom>());
  auto ambienceGroup = scape->mixer->AddGroup("Ambience");
  // Ducks and fades are set frame by frame; gliding makes them smooth within a block.
  musicGroup->glideVolume = true;
  ambienceGroup->glideVolume = true;

  scape->musicStream = std::make_shared<MusicStream>(in.style, in.seed);
  GameObject* m = GameObject::Create("Music", go->transform());
  scape->music = m->AddComponent<AudioSource>();
  scape->music->stream = scape->musicStream;
  scape->music->outputAudioMixerGroup = musicGroup;
  if (in.ambience) {
    // Derives a different seed from the same input, so the two generators don't run on identical
    // random sequences; seed 1 gives 7932. Unsigned arithmetic wraps for large seeds.
    scape->ambienceStream = std::make_shared<AmbienceStream>(in.seed * 7919u + 13u);
    GameObject* a = GameObject::Create("Ambience", go->transform());
    scape->ambience = a->AddComponent<AudioSource>();
    scape->ambience->stream = scape->ambienceStream;
    scape->ambience->outputAudioMixerGroup = ambienceGroup;
  }
  scape->sky = in.sky;
  scape->voice = in.voice;
  scape->focus = in.focus;
  scape->pondCentre = in.pondCentre;
  scape->pondRadius = in.pondRadius;
  return scape;
}

}  // namespace soundscape
