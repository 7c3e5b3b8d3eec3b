/*
 * Renders voices in blocks of at most kBlockFrames. Each voice adds into its group's bus or
 * straight into the output, then the master bus of each live mixer is added, and the sum is
 * scaled, clamped and copied into a history ring. Voices and mixers are held weakly, except that a
 * fade owns both until it ends. framesRendered_ is the audio clock and also fixes the ring's write
 * position, so the readers find recent samples by counting back from it.
 */
#include "engine/audio/AudioMixerEngine.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioVoice.h"

namespace engine {

AudioMixerEngine::AudioMixerEngine(int sampleRate, int channels)
    : sampleRate_(std::max(1000, sampleRate)),
      channels_(std::clamp(channels, 1, 8)),
      history_(static_cast<size_t>(kHistoryFrames) * static_cast<size_t>(channels_), 0.0f) {}

AudioMixerEngine::~AudioMixerEngine() = default;

void AudioMixerEngine::SetFormat(int sampleRate, int channels) {
  sampleRate = std::max(1000, sampleRate);
  channels = std::clamp(channels, 1, 8);
  if (sampleRate == sampleRate_ && channels == channels_) return;
  sampleRate_ = sampleRate;
  channels_ = channels;
  // The ring is resized for the new channel count and zeroed, but framesRendered_ runs on, so the
  // clock does not jump and positions in the ring still follow from it.
  history_.assign(static_cast<size_t>(kHistoryFrames) * static_cast<size_t>(channels_), 0.0f);
  for (const auto& w : mixers_) {
    if (auto m = w.lock()) m->Master().PrepareBus(sampleRate_, channels_, kBlockFrames);
  }
}

void AudioMixerEngine::AddVoice(const std::shared_ptr<AudioVoice>& voice) {
  if (!voice) return;
  // A voice listed twice would be rendered twice per block, so it would sound doubled and advance
  // too fast.
  for (const auto& w : voices_) {
    if (w.lock() == voice) return;
  }
  voices_.push_back(voice);
}

void AudioMixerEngine::RemoveVoice(const AudioVoice* voice) {
  std::erase_if(voices_, [voice](const std::weak_ptr<AudioVoice>& w) {
    auto v = w.lock();
    return !v || v.get() == voice;
  });
}

void AudioMixerEngine::FadeOut(std::shared_ptr<AudioVoice> voice, float seconds) {
  if (!voice) return;
  voice->beforeRender = nullptr;  // its owner is going
  // The fade is counted in frames: 0.4 s at 48000 Hz gives 19200.
  const int64_t frames = static_cast<int64_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate_));
  if (!voice->IsPlaying() || voice->mute || frames <= 0) {
    voice->Stop();
    RemoveVoice(voice.get());
    return;
  }
  // RenderBlock walks voices_ only, so being in fading_ would not make the voice sound.
  AddVoice(voice);
  Fading f;
  // Without this reference the mixer could die during the fade, and RenderBlock would then switch
  // the voice to the dry output.
  f.mixer = voice->outputGroup ? voice->outputGroup->audioMixer() : nullptr;
  f.fromVolume = voice->volume;
  f.framesLeft = f.framesTotal = frames;
  f.voice = std::move(voice);
  fading_.push_back(std::move(f));
}

void AudioMixerEngine::StepFades(int frames) {
  // Each block ends on the ramp's next point: a stream glides to it across the block, a
  // clip takes it in steps of a block.
  for (Fading& f : fading_) {
    f.framesLeft = std::max<int64_t>(0, f.framesLeft - frames);
    // Computed from the starting volume each time, so the ramp is linear and ends on exactly 0.
    // With 19200 frames in total, the first block of 512 leaves 18688, a factor of about 0.973.
    f.voice->volume = f.fromVolume * static_cast<float>(f.framesLeft) / static_cast<float>(f.framesTotal);
  }
}

void AudioMixerEngine::AddMixer(const std::shared_ptr<AudioMixer>& mixer) {
  if (!mixer) return;
  for (const auto& w : mixers_) {
    if (w.lock() == mixer) return;
  }
  mixers_.push_back(mixer);
  mixer->Master().PrepareBus(sampleRate_, channels_, kBlockFrames);
}

void AudioMixerEngine::Render(float* out, int frames) {
  std::erase_if(voices_, [](const std::weak_ptr<AudioVoice>& w) { return w.expired(); });
  std::erase_if(mixers_, [](const std::weak_ptr<AudioMixer>& w) { return w.expired(); });
  // Routing can change between blocks; pick up mixers new voices point at.
  for (const auto& w : voices_) {
    auto v = w.lock();
    // The hook runs before outputGroup is read because it may change the routing, as AudioSource
    // does when it copies its fields into the voice.
    if (v && v->beforeRender) v->beforeRender();
    if (v && v->outputGroup) {
      if (auto m = v->outputGroup->audioMixer()) AddMixer(m);
    }
  }
  int done = 0;
  while (done < frames) {
    // A request for 1200 frames becomes blocks of 512, 512 and 176.
    const int n = std::min(kBlockFrames, frames - done);
    StepFades(n);
    RenderBlock(out + static_cast<size_t>(done) * channels_, n);
    done += n;
  }
  // Faded out, or stopped or paused on the way (a paused one would wait silent forever).
  std::erase_if(fading_, [this](Fading& f) {
    if (f.framesLeft > 0 && f.voice->IsPlaying()) return false;
    f.voice->Stop();
    RemoveVoice(f.voice.get());
    return true;
  });
}

void AudioMixerEngine::RenderBlock(float* out, int frames) {
  const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
  std::fill_n(out, count, 0.0f);
  // Strong references hold the mixers, and so the buses being written to, for the whole block.
  std::vector<std::shared_ptr<AudioMixer>> live;
  live.reserve(mixers_.size());
  for (const auto& w : mixers_) {
    if (auto m = w.lock()) {
      live.push_back(m);
      // Every bus must be cleared before the first voice renders, since voices and child groups
      // add to what is there.
      for (const auto& g : m->Groups()) g->BeginBlock(frames);
    }
  }
  for (const auto& w : voices_) {
    auto v = w.lock();
    if (!v || !v->IsPlaying()) continue;
    float* target = out;
    AudioMixerGroup* group = v->outputGroup.get();
    // A group whose mixer is gone has nowhere to send its sound; play the voice dry.
    if (group && group->audioMixer()) {
      target = group->Bus();
      // Without this mark EndBlock could take the group for silent and drop what the voice wrote.
      group->MarkInput();
    }
    v->Render(target, frames, sampleRate_, channels_);
  }
  for (const auto& m : live) {
    AudioMixerGroup& master = m->Master();
    if (master.EndBlock(frames)) {
      const float* bus = master.Bus();
      for (size_t i = 0; i < count; ++i) out[i] += bus[i];
    }
  }
  for (size_t i = 0; i < count; ++i) {
    // The gain comes before the clamp, and both come before the history copy, so the listener
    // reads what was output. A sum of 1.4 at gain 0.5 passes as 0.7, while at gain 1 it is cut to
    // 1.
    out[i] = std::clamp(out[i] * masterVolume, -1.0f, 1.0f);
  }
  // Keep the tail of the output for the listener.
  const size_t hist = history_.size();
  size_t pos = static_cast<size_t>(framesRendered_ % kHistoryFrames) * channels_;
  size_t copied = 0;
  while (copied < count) {
    // A block wraps at most once, being far shorter than the ring. In stereo, a block of 512
    // frames starting at ring frame 16128 puts 512 samples at the end and the other 512 at the
    // start.
    const size_t n = std::min(count - copied, hist - pos);
    std::copy_n(out + copied, n, history_.begin() + static_cast<std::ptrdiff_t>(pos));
    copied += n;
    pos = 0;
  }
  framesRendered_ += frames;
}

void AudioMixerEngine::GetOutputData(std::span<float> out, int channel) const {
  if (channel < 0 || channel >= channels_ || out.size() > static_cast<size_t>(kHistoryFrames)) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  const int64_t n = static_cast<int64_t>(out.size());
  for (int64_t k = 0; k < n; ++k) {
    // Negative frames lie before the first render. With 100 frames rendered and 256 requested, the
    // first 156 samples are 0.
    const int64_t frame = framesRendered_ - n + k;
    if (frame < 0) {
      out[static_cast<size_t>(k)] = 0.0f;
      continue;
    }
    out[static_cast<size_t>(k)] =
        history_[static_cast<size_t>(frame % kHistoryFrames) * channels_ + channel];
  }
}

void AudioMixerEngine::GetSpectrumData(std::span<float> bands, int channel, FFTWindow window) {
  // A spectrum needs two samples per band, so 8192 bands use up the whole history of 16384 frames.
  if (bands.size() > static_cast<size_t>(kHistoryFrames / 2) || channel < 0 ||
      channel >= channels_) {
    std::fill(bands.begin(), bands.end(), 0.0f);
    return;
  }
  scratch_.resize(bands.size() * 2);
  GetOutputData(scratch_, channel);
  analyzer_.Compute(scratch_, window, bands);
}

}  // namespace engine
