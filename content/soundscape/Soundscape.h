#pragma once
// A scene's music and ambience, each through its own group of one mixer ("Music" and
// "Ambience" under the master), so the voice repeat can duck them: while the dinosaur
// listens and while it speaks both fall to silence (quickly, but on a ramp, so the
// microphone hears neither the music nor a click), and they come back gently once it is
// idle again. The ambience follows the sky (weather, season, hour, lightning) and how
// near the dinosaur is to the pond. The player's "Music" and "Sound" settings (1 = off)
// silence them, and they hold still while the app is in the background.
#include <array>
#include <memory>

#include "content/soundscape/AmbienceStream.h"
#include "content/soundscape/MusicStream.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class AudioMixer;
class AudioMixerGroup;
class AudioSource;
class Transform;
}  // namespace engine
namespace content {
class WeatherSystem;
struct WeatherPreset;
}  // namespace content
class RepeatStateMachine;

namespace soundscape {

// What the ambience hears of the scene at one moment.
struct AmbienceScene {
  const content::WeatherPreset* weather = nullptr;  // none: a clear sky
  bool winter = false;  // wet weathers fall as snow
  float hours = 12;
  float pondProximity = 0;  // 0 far from the pond .. 1 at its edge
};
// The level of each layer for that moment (indexed by AmbienceLayer).
std::array<float, static_cast<size_t>(AmbienceLayer::Count)> AmbienceLevels(const AmbienceScene& scene);

class Soundscape : public engine::Behaviour {
 public:
  // Wiring, set by the scene.
  engine::Ref<content::WeatherSystem> sky;    // none: clear noon
  engine::Ref<RepeatStateMachine> voice;      // none: nothing ducks
  engine::Ref<engine::Transform> focus;       // the dinosaur, for the pond's nearness
  engine::Vector3 pondCentre{};
  float pondRadius = 0;                       // 0: no pond
  engine::Ref<engine::AudioSource> music;
  engine::Ref<engine::AudioSource> ambience;
  std::shared_ptr<engine::AudioMixer> mixer;  // keeps the groups alive with the scene
  std::shared_ptr<MusicStream> musicStream;
  std::shared_ptr<AmbienceStream> ambienceStream;

  // Levels of the two groups when nothing ducks them: under the repeated voice, which
  // stays the loudest thing in the scene.
  float musicVolume = 0.5f;
  float ambienceVolume = 0.8f;
  // Seconds to fall silent when the dinosaur starts listening, and to come back.
  float duckSeconds = 0.12f;
  float returnSeconds = 1.5f;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  // 1 = heard in full, 0 = ducked to silence.
  float duck() const { return duck_; }
  bool musicOn() const { return musicOn_; }
  bool soundOn() const { return soundOn_; }
  engine::AudioMixerGroup* musicGroup() const;
  engine::AudioMixerGroup* ambienceGroup() const;
  // Reads the player's settings again (a settings button calls this after a change).
  void ReadSettings();

 private:
  void UpdateAmbience();
  void ApplyVolumes();

  float duck_ = 1;
  bool musicOn_ = true;
  bool soundOn_ = true;
  bool flashWas_ = false;
  float settingsClock_ = 0;
};

struct SoundscapeInputs {
  MusicStyle style = MusicStyle::Meadow;
  bool ambience = true;
  content::WeatherSystem* sky = nullptr;
  RepeatStateMachine* voice = nullptr;
  engine::Transform* focus = nullptr;
  engine::Vector3 pondCentre{};
  float pondRadius = 0;
  uint32_t seed = 1;
};

// The object "Soundscape" with its two sources and the mixer, playing from the start.
Soundscape* BuildSoundscape(const SoundscapeInputs& inputs);

}  // namespace soundscape
