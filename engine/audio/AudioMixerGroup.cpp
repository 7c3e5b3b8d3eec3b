/*
 * Runs one bus of the mixer tree for each block. BeginBlock clears the bus, voices add into it and
 * call MarkInput, and EndBlock on the master then recurses, so children are finished before their
 * parent's effects run. PrepareBus has to size the buffer before any of this.
 */
#include "engine/audio/AudioMixerGroup.h"

#include <algorithm>

namespace engine {

AudioEffect& AudioMixerGroup::AddEffect(std::unique_ptr<AudioEffect> effect) {
  effects_.push_back(std::move(effect));
  // Before the group has a format the effect is only stored, and PrepareBus prepares it later.
  if (sampleRate_ > 0) effects_.back()->Prepare(sampleRate_, channels_, maxFrames_);
  return *effects_.back();
}

void AudioMixerGroup::PrepareBus(int sampleRate, int channels, int maxFrames) {
  // A smaller maxFrames keeps the larger buffer. Returning here also skips the children.
  if (sampleRate == sampleRate_ && channels == channels_ && maxFrames <= maxFrames_) return;
  sampleRate_ = sampleRate;
  channels_ = channels;
  maxFrames_ = std::max(maxFrames, maxFrames_);
  bus_.assign(static_cast<size_t>(maxFrames_) * static_cast<size_t>(channels_), 0.0f);
  for (auto& e : effects_) e->Prepare(sampleRate_, channels_, maxFrames_);
  for (auto* c : children_) c->PrepareBus(sampleRate, channels, maxFrames);
}

void AudioMixerGroup::BeginBlock(int frames) {
  std::fill_n(bus_.begin(), static_cast<size_t>(frames) * static_cast<size_t>(channels_), 0.0f);
  hasInput_ = false;
}

bool AudioMixerGroup::EndBlock(int frames) {
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
  for (auto* child : children_) {
    if (child->EndBlock(frames)) {
      const float* src = child->Bus();
      for (size_t i = 0; i < n; ++i) bus_[i] += src[i];
      hasInput_ = true;
    }
  }
  if (hasInput_) {
    framesSinceInput_ = 0;
  } else {
    // EndOfInput is sent once, on the first silent block after sound, and not on the silent blocks
    // that follow.
    if (hadInput_) {
      for (auto& e : effects_) e->EndOfInput();
    }
    framesSinceInput_ += frames;
  }
  hadInput_ = hasInput_;
  if (!hasInput_) {
    bool ringing = false;
    for (auto& e : effects_) ringing = ringing || e->IsRinging(framesSinceInput_);
    if (!ringing) {
      appliedVolume_ = volume;  // nothing sounds, so there is nothing to glide
      return false;
    }
  }
  // Effects also run on a bus of zeros while one of them still rings, which is how tails get out.
  for (auto& e : effects_) e->Process(bus_.data(), frames);
  if (glideVolume && volume != appliedVolume_) {
    const float slope = (volume - appliedVolume_) / static_cast<float>(frames);
    for (int f = 0; f < frames; ++f) {
      // Counting from f + 1 lands the last frame on the new volume. Going from 1 to 0.5 over 512
      // frames, the first gain is about 0.999 and the last 0.5.
      const float g = appliedVolume_ + slope * static_cast<float>(f + 1);
      float* b = bus_.data() + static_cast<size_t>(f) * static_cast<size_t>(channels_);
      for (int c = 0; c < channels_; ++c) b[c] *= g;
    }
    appliedVolume_ = volume;
  } else if (volume != 1.0f) {
    for (size_t i = 0; i < n; ++i) bus_[i] *= volume;
  }
  // Also kept when not gliding, so that turning glideVolume on later starts from the gain last
  // heard.
  appliedVolume_ = volume;
  return true;
}

}  // namespace engine
