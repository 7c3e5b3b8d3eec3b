#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"

namespace engine {

/// A mixer asset: a tree of groups under "Master" and a set of exposed float
/// parameters that content binds to effect settings (the voice panel's "ChildVolume").
/// Main thread only. Sources route to one of its groups through their output group.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
 public:
  static std::shared_ptr<AudioMixer> Create(std::string name);

  const std::string& name() const { return name_; }
  AudioMixerGroup& Master() { return *groups_.front(); }
  std::shared_ptr<AudioMixerGroup> MasterGroup() { return groups_.front(); }

  /// Adds a group under parent (the master when null). Names should be unique.
  std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, AudioMixerGroup* parent = nullptr);
  /// The group with that name, or empty.
  std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;
  const std::vector<std::shared_ptr<AudioMixerGroup>>& Groups() const { return groups_; }

  /// Exposes a parameter: SetFloat(name) stores the value and calls apply with it.
  /// apply runs at once with the initial value.
  void ExposeParameter(std::string name, float initialValue, std::function<void(float)> apply);

  /// Sets an exposed parameter. False (and a warning) for an unknown name.
  bool SetFloat(std::string_view name, float value);
  /// Reads an exposed parameter. False for an unknown name (value untouched).
  bool GetFloat(std::string_view name, float& value) const;
  /// Resets a parameter to the value it was exposed with. False for an unknown name.
  bool ClearFloat(std::string_view name);

 private:
  explicit AudioMixer(std::string name) : name_(std::move(name)) {}

  struct Parameter {
    std::string name;
    float value;
    float initialValue;
    std::function<void(float)> apply;
  };
  Parameter* Find(std::string_view name);
  const Parameter* Find(std::string_view name) const;

  std::string name_;
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::vector<Parameter> parameters_;
};

}  // namespace engine
