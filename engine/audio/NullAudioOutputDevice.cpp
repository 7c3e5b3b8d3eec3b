#include "engine/audio/NullAudioOutputDevice.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioLog.h"

namespace engine {

struct NullAudioOutputDevice::Writer {
  SNDFILE* file = nullptr;
  ~Writer() {
    if (file) sf_close(file);
  }
};

NullAudioOutputDevice::NullAudioOutputDevice(int sampleRate, int channels, const std::string& wavPath)
    : sampleRate_(std::max(1000, sampleRate)), channels_(std::clamp(channels, 1, 8)) {
  if (wavPath.empty()) return;
  SF_INFO info{};
  info.samplerate = sampleRate_;
  info.channels = channels_;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(wavPath.c_str(), SFM_WRITE, &info);
  if (!file) {
    audio_detail::LogError("cannot write audio output to " + wavPath + ": " + sf_strerror(nullptr));
    return;
  }
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Keep the header current after every write, so a run that is killed still leaves a
  // file that plays up to where it stopped.
  sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  writer_ = std::make_unique<Writer>();
  writer_->file = file;
}

NullAudioOutputDevice::~NullAudioOutputDevice() = default;

bool NullAudioOutputDevice::IsWriting() const { return writer_ && writer_->file; }

int NullAudioOutputDevice::FramesToRender(double realDt) {
  if (!(realDt > 0)) return 0;
  clock_ += realDt;
  // Frames due by now on the sample clock; rounding the product (not summing rounded
  // per-frame counts) keeps the total exact over any number of frames.
  const int64_t due = static_cast<int64_t>(std::floor(clock_ * sampleRate_ + 1e-6));
  const int64_t n = std::max<int64_t>(0, due - requested_);
  requested_ += n;
  return static_cast<int>(n);
}

void NullAudioOutputDevice::Submit(const float* data, int frames) {
  if (frames <= 0) return;
  submitted_ += frames;
  if (IsWriting()) sf_writef_float(writer_->file, data, frames);
}

}  // namespace engine
