#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioClip;

/// Sound generators for clips made at start-up, so a game needs no sound files.
/// Every generator is deterministic for a given seed, takes a few milliseconds, returns a
/// mono clip at kRate and normalises it to `peak` (default 0.9), so nothing clips.
class Synth {
 public:
  static constexpr int kRate = 22050;

  /// A voiced animal sound: a sawtooth whose pitch glides from startHz to endHz, through
  /// three formant filters (lower for bigger animals), with breath noise and a rough
  /// flutter.
  struct GrowlSettings {
    float seconds = 1.2f;
    float startHz = 110.0f;
    float endHz = 70.0f;
    /// 1 = a large animal; bigger lowers the formants, smaller raises them.
    float size = 1.0f;
    /// 0..1 share of breath noise.
    float noise = 0.25f;
    /// 0..1 amount of flutter and pitch jitter.
    float roughness = 0.5f;
    float peak = 0.9f;
  };
  static std::shared_ptr<AudioClip> Growl(std::string name, const GrowlSettings& settings,
                                          uint32_t seed);
  /// A long open-mouthed roar for an animal of that size (1 = large theropod).
  static std::shared_ptr<AudioClip> Roar(std::string name, float size, uint32_t seed);

  /// A footfall: a low thump and a short scuff, deeper and longer for bigger sizes
  /// (0.2 = a small runner, 1 = a large theropod, 2 = a long-neck).
  static std::shared_ptr<AudioClip> Footstep(std::string name, float size, uint32_t seed);
  /// Bright water noise with droplets.
  static std::shared_ptr<AudioClip> Splash(std::string name, uint32_t seed);
  /// Teeth snapping shut: a sharp click with a short crunch.
  static std::shared_ptr<AudioClip> Bite(std::string name, uint32_t seed);
  /// count soft chewing clicks in a rhythm.
  static std::shared_ptr<AudioClip> Chew(std::string name, int count, uint32_t seed);
  /// A short interface tick.
  static std::shared_ptr<AudioClip> Click(std::string name);
  /// A soft interface blip: a short sine at hz with a quick rise and fall.
  static std::shared_ptr<AudioClip> Blip(std::string name, float hz = 1200.0f);
  /// A bell-like two-note chime starting at baseHz.
  static std::shared_ptr<AudioClip> Chime(std::string name, float baseHz = 880.0f);
  /// A few rising water bubbles.
  static std::shared_ptr<AudioClip> Bubble(std::string name, uint32_t seed);
  /// A two-note coin pickup.
  static std::shared_ptr<AudioClip> Coin(std::string name);
  /// A boom with a falling rumble.
  static std::shared_ptr<AudioClip> Explosion(std::string name, uint32_t seed);

  /// Scales the clip so its largest absolute sample is peak (silent clips stay silent).
  static void Normalize(AudioClip& clip, float peak = 0.9f);
};

}  // namespace engine
