#include "engine/audio/PitchShifter.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace engine {

struct PitchShifter::Impl {
  soundtouch::SoundTouch st;
  int channels = 0;     // of SoundTouch: always 1, see Prepare
  int busChannels = 0;  // of the bus around it
  int sampleRate = 0;
  std::vector<float> mono;
  size_t prefillFrames = 0;
  size_t maxQueuedFrames = 0;
  std::vector<float> receive;
  std::deque<float> queue;  // processed interleaved samples waiting to be played
  bool primed = false;      // output has started for the current utterance
  bool flushed = true;      // SoundTouch is empty after a flush

  void Drain() {
    const int ch = std::max(1, channels);
    for (;;) {
      const unsigned got = st.receiveSamples(receive.data(), static_cast<unsigned>(receive.size() / ch));
      if (got == 0) break;
      queue.insert(queue.end(), receive.begin(), receive.begin() + got * ch);
    }
    // Never let a stream that outruns us (a looping sound) hoard memory.
    const size_t cap = maxQueuedFrames * ch;
    if (queue.size() > cap) queue.erase(queue.begin(), queue.begin() + (queue.size() - cap));
  }
};

PitchShifter::PitchShifter() : impl_(std::make_unique<Impl>()) {}
PitchShifter::~PitchShifter() = default;

void PitchShifter::SetSemitones(float semitones) {
  semitones_ = std::clamp(semitones, -24.0f, 24.0f);
  if (impl_->channels > 0) impl_->st.setPitchSemiTones(semitones_);
}

void PitchShifter::SetTempo(float tempo) {
  tempo_ = std::clamp(std::isfinite(tempo) ? tempo : 1.0f, 0.5f, 1.0f);
  if (impl_->channels > 0) impl_->st.setTempo(tempo_);
}

void PitchShifter::Prepare(int sampleRate, int channels, int maxFrames) {
  Impl& im = *impl_;
  im.st.clear();
  // Every sound the game plays is mono and nothing is panned, so the channels of a bus
  // carry the same signal: shifting their mix once and copying it back costs half (or
  // less) of shifting each, and SoundTouch is the dearest stage of the voices.
  im.busChannels = std::clamp(channels, 1, 8);
  im.channels = 1;
  im.mono.assign(static_cast<size_t>(std::max(maxFrames, 1)), 0.0f);
  im.sampleRate = sampleRate;
  im.st.setSampleRate(static_cast<unsigned>(sampleRate));
  im.st.setChannels(static_cast<unsigned>(im.channels));
  im.st.setSetting(SETTING_SEQUENCE_MS, 40);
  im.st.setSetting(SETTING_SEEKWINDOW_MS, 15);
  im.st.setSetting(SETTING_OVERLAP_MS, 8);
  im.st.setSetting(SETTING_USE_QUICKSEEK, 1);
  // The anti-alias filter guards against content above the new Nyquist after shifting
  // up. On a wide bus the game's voices (10 kHz clips, nothing above 5 kHz) stay far
  // below it even two octaves up, and the filter is a third of SoundTouch's cost.
  im.st.setSetting(SETTING_USE_AA_FILTER, sampleRate >= 32000 ? 0 : 1);
  im.st.setTempo(tempo_);
  im.st.setPitchSemiTones(semitones_);
  im.receive.assign(static_cast<size_t>(std::max(maxFrames, 1024)) * im.channels, 0.0f);
  // SoundTouch hands out audio a sequence at a time; holding back a little more than a
  // sequence before starting keeps the stream from running dry between blocks.
  const int sequence = std::max(im.st.getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE),
                                im.st.getSetting(SETTING_NOMINAL_INPUT_SEQUENCE));
  im.prefillFrames = static_cast<size_t>(sequence + maxFrames);
  // A slowed voice runs behind its input by (1 / tempo - 1) of its length: room for the
  // longest utterance the game records (15 s) at the slowest tempo, and a bound for a
  // looping sound that would otherwise pile up forever.
  im.maxQueuedFrames = static_cast<size_t>(sampleRate) * 16 + im.prefillFrames;
  im.queue.clear();
  im.primed = false;
  im.flushed = true;
}

void PitchShifter::Process(float* data, int frames) {
  Impl& im = *impl_;
  if (im.channels == 0) return;
  const int bus = im.busChannels;
  const size_t n = static_cast<size_t>(frames);
  if (im.mono.size() < n) im.mono.resize(n);
  float* mono = im.mono.data();
  const float scale = 1.0f / static_cast<float>(bus);
  bool silent = true;
  for (size_t f = 0; f < n; ++f) {
    float sum = 0;
    for (int c = 0; c < bus; ++c) sum += data[f * bus + c];
    mono[f] = sum * scale;
    silent = silent && mono[f] == 0.0f;
  }
  if (!(im.flushed && silent)) {
    im.flushed = false;
    im.st.putSamples(mono, static_cast<unsigned>(frames));
    im.Drain();
  }
  if (!im.primed && im.queue.size() >= im.prefillFrames) im.primed = true;
  size_t out = 0;
  if (im.primed) {
    out = std::min(n, im.queue.size());
    std::copy_n(im.queue.begin(), out, mono);
    im.queue.erase(im.queue.begin(), im.queue.begin() + static_cast<std::ptrdiff_t>(out));
    if (im.queue.empty() && im.flushed) im.primed = false;
  }
  std::fill(mono + out, mono + n, 0.0f);
  for (size_t f = 0; f < n; ++f) {
    for (int c = 0; c < bus; ++c) data[f * bus + c] = mono[f];
  }
}

void PitchShifter::EndOfInput() {
  Impl& im = *impl_;
  if (im.channels == 0 || im.flushed) return;
  im.st.flush();
  im.Drain();
  im.flushed = true;
  // What is left is the end of the utterance: play it even if it is shorter than the
  // usual head start.
  im.primed = !im.queue.empty();
}

bool PitchShifter::IsRinging(int64_t) const {
  return !impl_->queue.empty() || (!impl_->flushed && impl_->st.numSamples() > 0);
}

}  // namespace engine
