#include "engine/audio/PitchShifter.h"

#include <SoundTouch.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace engine {

struct PitchShifter::Impl {
  soundtouch::SoundTouch st;
  int channels = 0;
  int sampleRate = 0;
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

void PitchShifter::Prepare(int sampleRate, int channels, int maxFrames) {
  Impl& im = *impl_;
  im.st.clear();
  im.channels = std::clamp(channels, 1, 8);
  im.sampleRate = sampleRate;
  im.st.setSampleRate(static_cast<unsigned>(sampleRate));
  im.st.setChannels(static_cast<unsigned>(im.channels));
  im.st.setSetting(SETTING_SEQUENCE_MS, 40);
  im.st.setSetting(SETTING_SEEKWINDOW_MS, 15);
  im.st.setSetting(SETTING_OVERLAP_MS, 8);
  im.st.setSetting(SETTING_USE_QUICKSEEK, 1);
  im.st.setTempo(1.0);
  im.st.setPitchSemiTones(semitones_);
  im.receive.assign(static_cast<size_t>(std::max(maxFrames, 1024)) * im.channels, 0.0f);
  // SoundTouch hands out audio a sequence at a time; holding back a little more than a
  // sequence before starting keeps the stream from running dry between blocks.
  const int sequence = std::max(im.st.getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE),
                                im.st.getSetting(SETTING_NOMINAL_INPUT_SEQUENCE));
  im.prefillFrames = static_cast<size_t>(sequence + maxFrames);
  im.maxQueuedFrames = static_cast<size_t>(sampleRate) * 2 + im.prefillFrames;
  im.queue.clear();
  im.primed = false;
  im.flushed = true;
}

void PitchShifter::Process(float* data, int frames) {
  Impl& im = *impl_;
  if (im.channels == 0) return;
  const size_t n = static_cast<size_t>(frames) * im.channels;
  const bool silent = std::all_of(data, data + n, [](float x) { return x == 0.0f; });
  if (!(im.flushed && silent)) {
    im.flushed = false;
    im.st.putSamples(data, static_cast<unsigned>(frames));
    im.Drain();
  }
  if (!im.primed && im.queue.size() >= im.prefillFrames * im.channels) im.primed = true;
  size_t out = 0;
  if (im.primed) {
    out = std::min(n, im.queue.size());
    std::copy_n(im.queue.begin(), out, data);
    im.queue.erase(im.queue.begin(), im.queue.begin() + static_cast<std::ptrdiff_t>(out));
    if (im.queue.empty() && im.flushed) im.primed = false;
  }
  std::fill(data + out, data + n, 0.0f);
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
