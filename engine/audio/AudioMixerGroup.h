#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEffect.h"

namespace engine {

class AudioMixer;

/// A bus of an AudioMixer: sources routed to it and its child groups are summed, run
/// through its effect chain in order, scaled by `volume` and passed to the parent group
/// (the master group passes to the output). Created by AudioMixer::AddGroup.
class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  /// The mixer that owns this group; empty once the mixer is gone.
  std::shared_ptr<AudioMixer> audioMixer() const { return mixer_.lock(); }

  /// Linear gain applied after the effect chain.
  float volume = 1.0f;
  /// When set, a change of volume glides across the next block rendered instead of
  /// applying at once, so a fade or duck set frame by frame makes no click.
  bool glideVolume = false;

  /// Appends an effect to the chain; the group owns it. Returns it for configuration.
  AudioEffect& AddEffect(std::unique_ptr<AudioEffect> effect);
  size_t EffectCount() const { return effects_.size(); }
  AudioEffect& Effect(size_t index) { return *effects_[index]; }

  // --- Used by the mixing core (AudioMixerEngine) during one block. ---
  /// Sets the bus format; re-prepares the effects when it changes.
  void PrepareBus(int sampleRate, int channels, int maxFrames);
  /// Clears the bus at the start of a block.
  void BeginBlock(int frames);
  /// Sum of the sources routed here this block (interleaved, bus channels).
  float* Bus() { return bus_.data(); }
  void MarkInput() { hasInput_ = true; }
  /// Mixes children, runs the chain, applies volume. Returns false when the group was
  /// silent and asleep (its bus then holds zeros and need not be mixed).
  bool EndBlock(int frames);

 private:
  friend class AudioMixer;
  AudioMixerGroup(std::string name, std::weak_ptr<AudioMixer> mixer, AudioMixerGroup* parent)
      : name_(std::move(name)), mixer_(std::move(mixer)), parent_(parent) {}

  std::string name_;
  std::weak_ptr<AudioMixer> mixer_;
  // Parent and children belong to the same mixer; the mixing core reaches groups only
  // through a live mixer, so these never outlive what they point at while in use.
  AudioMixerGroup* parent_ = nullptr;
  std::vector<AudioMixerGroup*> children_;
  std::vector<std::unique_ptr<AudioEffect>> effects_;
  std::vector<float> bus_;
  int sampleRate_ = 0;
  int channels_ = 0;
  int maxFrames_ = 0;
  float appliedVolume_ = 1.0f;  // the gain the last block ended on
  bool hasInput_ = false;
  bool hadInput_ = false;
  int64_t framesSinceInput_ = INT64_MAX / 2;
};

}  // namespace engine
