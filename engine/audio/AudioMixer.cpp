/*
 * Keeps a tree of groups and a list of named float parameters whose callbacks carry values to
 * whatever they were bound to. Groups are stored flat in groups_ with the master in front, while
 * the links between parent and children decide how sound is summed. Groups and parameters are
 * found by linear search, so the first match wins.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioLog.h"

namespace engine {

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
  std::shared_ptr<AudioMixer> mixer(new AudioMixer(std::move(name)));
  // The master must stay at the front, since Master() and AddGroup reach it there. It holds the
  // mixer weakly, so the two do not keep each other alive.
  mixer->groups_.push_back(std::shared_ptr<AudioMixerGroup>(
      new AudioMixerGroup("Master", mixer, nullptr)));
  return mixer;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
  if (!parent) parent = groups_.front().get();
  std::shared_ptr<AudioMixerGroup> group(
      new AudioMixerGroup(std::move(name), weak_from_this(), parent));
  parent->children_.push_back(group.get());
  // A parent that already has a format will not pass it on again, because PrepareBus returns early
  // when nothing changes. A late group therefore gets its bus here.
  if (parent->sampleRate_ > 0) {
    group->PrepareBus(parent->sampleRate_, parent->channels_, parent->maxFrames_);
  }
  groups_.push_back(group);
  return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
  for (const auto& g : groups_) {
    if (g->name() == name) return g;
  }
  return nullptr;
}

void AudioMixer::ExposeParameter(std::string name, float initialValue,
                                 std::function<void(float)> apply) {
  // Runs before the lookup, so a callback that exposes another parameter cannot invalidate p.
  if (apply) apply(initialValue);
  if (Parameter* p = Find(name)) {
    *p = Parameter{std::move(name), initialValue, initialValue, std::move(apply)};
    return;
  }
  parameters_.push_back(Parameter{std::move(name), initialValue, initialValue, std::move(apply)});
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
  Parameter* p = Find(name);
  if (!p) {
    audio_detail::LogWarning("mixer \"" + name_ + "\" has no exposed parameter \"" +
                             std::string(name) + "\"");
    return false;
  }
  // Stored before apply runs, so a callback that reads the parameter sees the new value.
  p->value = value;
  if (p->apply) p->apply(value);
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  const Parameter* p = Find(name);
  if (!p) return false;
  value = p->value;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
  Parameter* p = Find(name);
  if (!p) return false;
  // Goes through SetFloat so that the callback runs as well.
  return SetFloat(name, p->initialValue);
}

AudioMixer::Parameter* AudioMixer::Find(std::string_view name) {
  for (auto& p : parameters_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const AudioMixer::Parameter* AudioMixer::Find(std::string_view name) const {
  for (const auto& p : parameters_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

}  // namespace engine
